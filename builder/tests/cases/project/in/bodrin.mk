# rules file of the project: how sources become objects
.SUFFIXES: .a51 .obj
ASM = asm51
.a51.obj:
	$(ASM) $< $@ $(AFLAGS)
