.SUFFIXES: .a51 .obj
.a51.obj:
	echo asm $< $* $@ D=$(<D) $(*D) $(@D) F=$(<F) $(*F) $(@F)
.a51:
	echo single $< $* $@
all: main.obj sub.obj prog
main.obj:
sub.obj: src/sub.a51
