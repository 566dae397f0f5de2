MAKE = bodrin
all:
	$(MAKE) -r -k -f <<EOF
	.SUFFIXES: .c .o
	x.o:
	.c.o: ; cc $< -o $@
	EOF
	$(MAKE) -r -f <<EOF a
	a: b ; $$(MAKE) -r -f <<E
	EOF
