MAKE = bodrin
all:
	$(MAKE) -DD -dd -ik -S -e -W a -G . -b -f <<EOF a b X=1
	a: b c
	b: ; echo $$(X)
	EOF
	$(MAKE) -w -q -f <<EOF
	.DEFAULT: ; echo $$@
	x: y
	EOF
