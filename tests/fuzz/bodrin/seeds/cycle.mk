all: a self
a: b
	echo make a
b: a
	echo make b
self: self
	echo make self
