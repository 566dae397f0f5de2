%DEFINE(d(n)) (MOV R7,#n)
start: %d(10
NOP
