all:
	echo [$(MAKEFLAGS)]
