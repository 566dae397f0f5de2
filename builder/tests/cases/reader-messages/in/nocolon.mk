x:
	echo a
this has no colon
