%OUT(hello)x
