%*DEFINE(d n @TO m) (MOV R7,#%n)
start: %d 10
NOP
