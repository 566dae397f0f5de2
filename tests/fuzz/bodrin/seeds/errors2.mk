all:
	x <<
x: $(
