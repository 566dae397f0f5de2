OBJS = main.obj util.obj
ifdef DEBUG
AFLAGS = debug
else
AFLAGS = nodebug
endif
