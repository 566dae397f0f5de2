SHELLCMD = cd printf
all:
	echo one;echo two
	+echo three;echo four
	printf five;echo six
	echo seven | tr s S
	echo eight >out.txt
	echo 'a  b' "c\"d" e\'f
