ifdef DEBUG
AFLAGS = debug
else
AFLAGS = nodebug
endif
ifndef NOPE
ifdef AFLAGS
X = both
endif
endif
all:
	echo $(AFLAGS) $(X)
