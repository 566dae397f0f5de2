	echo orphan
