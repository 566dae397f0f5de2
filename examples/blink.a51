; blink.a51 - toggles an LED on P1.0 with a busy-wait delay
$INCLUDE(regs.inc)
%' Build settings: DEBUG adds a marker pulse on P1.1 at start-up.
%SET(DEBUG,1)
%SET(STACKTOP,60H)
%' DELAY(n): a counted loop; its label is LOCAL, so every expansion gets a fresh one.
%*DEFINE(DELAY(COUNT)) LOCAL WAIT (
        MOV     R7,#%COUNT
%WAIT:  DJNZ    R7,%WAIT
)
        CSEG    AT 0000H
START:  MOV     SP,#%STACKTOP
%IF(%DEBUG) THEN (        SETB    P1.1            ; debug marker
        CLR     P1.1
)FI
LOOP:   CPL     P1.0
        %DELAY(250)
        %DELAY(100)
        SJMP    LOOP
        END
