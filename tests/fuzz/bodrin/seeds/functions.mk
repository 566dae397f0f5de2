SRCS = a.a51 b.obj c.a51
all:
	echo $(match .a51 $(SRCS))
	echo $(separate "\n\t\101" x y z) $(separate , a b c)
	echo $(protect a "b" \c) $(exist nofile x) $(exist . here it is)
