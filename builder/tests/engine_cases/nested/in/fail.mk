MAKE = bodrin
all:
	$(MAKE) -f fail.mk bad
	echo caller goes on
bad:
	false
