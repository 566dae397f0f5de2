A = 1
B = $(A)
A = 2
X = a
X = $(X) b
X += c
N = A
all:
	echo $(B) ${X} $X $(A$(N)) $$HOME
