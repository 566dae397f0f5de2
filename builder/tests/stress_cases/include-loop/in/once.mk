ifndef DONE
DONE = 1
include once.mk
all:
	@echo read twice: $(COUNT)
endif
COUNT += x
