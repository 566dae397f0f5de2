# an 8051 program: two modules and a library
.SUFFIXES: .a51 .obj
ASM = asm51
.a51.obj:
	$(ASM) $< $@ $(AFLAGS)
OBJS = main.obj util.obj
MAKE = bodrin

prog.hex: prog.out
	hexify prog.out prog.hex

prog.out: $(OBJS) lib/lib.obj
	link51 @<<EOF
	$(OBJS) lib/lib.obj
	to prog.out
	EOF

lib/lib.obj: lib/lib.a51
	$(MAKE) -G lib lib.obj
