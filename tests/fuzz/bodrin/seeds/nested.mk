MAKE = bodrin
CFLAGS = outer
all:
	$(MAKE) -r -f <<EOF inner CFLAGS=x
	inner: ; echo from inline $(CFLAGS)
	EOF
	echo after $(CFLAGS)
