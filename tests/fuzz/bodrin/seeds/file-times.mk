include rules.mk
ifdef OLD
all: old.obj new.obj missing.obj prog.hex
endif
prog.hex: old.obj new.obj
	kadnor $? $@
	echo $(exist old.a51 have $(OLD)) $(exist rules.mk $(?F))
new.obj: new.a51 rules.mk
