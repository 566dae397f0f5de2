include /dev/null
ifndef MISSING
include $(NOTHING)/dev/null
endif
MAKEFLAGS = -s
all: a b
a: b
	@echo $@ $? $! $(?F) $(!F)
b:
	echo $(@D) $(*F) $(MAKEFLAGS) $(PRODDIR)
