WHERE = cwd
cwdfirst:
	echo never the default
