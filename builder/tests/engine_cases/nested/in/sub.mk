CFLAGS = inner
SUBONLY = x
sub:
	echo in sub $(CFLAGS) $(SUBONLY)
