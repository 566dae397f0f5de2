all: # the rule's comment
	echo # not a comment
	echo "# kept" '#' kept \
	  too # dropped
	@echo done; echo second
C:prog.exe: main.obj
a b: c; cmd x
