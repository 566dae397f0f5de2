OBJS = c.obj d.obj
all:
	link @<<EOF
	a.obj
	-b.obj $(OBJS)
	EOF
	cat << END ; wc -l
	'quoted  text'
	END
