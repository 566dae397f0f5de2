%*DEFINE(d n @END) (MOV R7,#%n)
start: %d 10
NOP
