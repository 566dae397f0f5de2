

  ifdef $(EMPTY)
