prog: x.lib sys.h
	echo link [$?]
.DEFAULT:
	echo default $@ $* [$<] $(@D)
