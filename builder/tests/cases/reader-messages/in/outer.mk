a: b
	echo a
include inc.mk
