%*DEFINE(d(n)) (MOV R7,#%n)
start: %d(%d(1)
NOP
