a
$INCLUDE(/proc/self/mem)
b
