.INIT:
	false
	echo init never
.DONE:
	echo done
all:
	echo all
