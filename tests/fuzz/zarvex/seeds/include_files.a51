%SET(INCLUDED,0)
$include(regs.inc)
	MOV %REG(7),#%BIT(2)
$IC(bits.inc) ; again
%*DEFINE(PULL)(	; from a body
$include(bits.inc)
)
%PULL
%SET(I,0)%WHILE(%I LT 2)(
$include(regs.inc)
%SET(I,%I+1))
%REPEAT(2)(%include(bits.inc)
)
$NOLIST IC(cut.inc)
count %INCLUDED
