; timer.a51 - timer 0 set-up and a table of reload values
$INCLUDE(regs.inc)
%' RELOAD(hi,lo): loads timer 0 with a 16-bit reload value.
%*DEFINE(RELOAD(HI,LO)) (
        MOV     TH0,#%HI
        MOV     TL0,#%LO
)
        CSEG    AT 0100H
TINIT:  MOV     TMOD,#01H       ; timer 0, mode 1
        %RELOAD(0FCH,18H)
        SETB    TR0
        RET
%' Eight table entries, counting up from 0.
%SET(N,0)
TABLE:
%REPEAT(8) (        DB      %N
%SET(N,%N+1))
        END
