.DONE:
	@echo done
all: a
	@echo all
a:
	-@+echo a
.INIT:
	@echo init
.SILENT:
.IGNORE:
.PRECIOUS: all a
