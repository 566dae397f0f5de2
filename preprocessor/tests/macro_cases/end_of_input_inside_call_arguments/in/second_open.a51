%*DEFINE(d(n,m)) (MOV R7,#%n)
start: %d(10,
NOP
