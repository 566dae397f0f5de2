LONG = aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
all:
	echo $(a$(b$(c$(d$(e)))))
	echo $(LONG) \
	continued \\
	echo ${X$(Y}
