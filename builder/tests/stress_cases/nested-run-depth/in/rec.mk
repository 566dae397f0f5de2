all:
	bodrin -r -f rec.mk
