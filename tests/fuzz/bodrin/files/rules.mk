# included rules: a suffix rule and a target whose files exist
.SUFFIXES: .a51 .obj
.a51.obj:
	zarvex $< $*.src
OLD = old.a51
