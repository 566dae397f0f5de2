in:
	cat there.txt
