WHERE = home
homefirst:
	echo never the default
