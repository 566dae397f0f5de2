# blink.ld - the blinker as the assembler and linker would have left it: the code section with
# the assembled bytes of blink.src (at 0000H) and timer.src (at 0100H), one range each, and the
# debug records of the two modules (line numbers, labels, public and local symbols).
# The link stand-in (link-standin.sh) turns this description into blink.out with ldgen.

section 0 size=0x114 name="CODE"
# blink.src
data 75 81 60          # 0000 START: MOV  SP,#60H
data d2 91             # 0003        SETB P1.1
data c2 91             # 0005        CLR  P1.1
data b2 90             # 0007 LOOP:  CPL  P1.0
data 7f fa df fe       # 0009        MOV  R7,#250 / WAIT00: DJNZ R7,WAIT00
data 7f 64 df fe       # 000D        MOV  R7,#100 / WAIT01: DJNZ R7,WAIT01
data 80 f4             # 0011        SJMP LOOP
range 0x0000 0x0013
# timer.src
data 75 89 01          # 0100 TINIT: MOV  TMOD,#01H
data 75 8c fc          # 0103        MOV  TH0,#0FCH
data 75 8a 18          # 0106        MOV  TL0,#18H
data d2 8c             # 0109        SETB TR0
data 22                # 010B        RET
ramp 8                 # 010C TABLE: DB 0 .. 7
range 0x0100 0x0114

# module BLINK
symbol module "blink"
symbol debugheader "blink.a51" value=16
symbol language - value=0
symbol modsectstart - desc=1 value=0x0000 sect=s0
symbol line - desc=12 value=0x0000 sect=s0
symbol line - desc=13 value=0x0003 sect=s0
symbol line - desc=14 value=0x0005 sect=s0
symbol line - desc=16 value=0x0007 sect=s0
symbol line - desc=17 value=0x0009 sect=s0
symbol line - desc=18 value=0x000D sect=s0
symbol line - desc=19 value=0x0011 sect=s0
symbol label "START" desc=1 value=0x0000 sect=s0
symbol label "LOOP" value=0x0007 sect=s0
symbol symbol "START" value=0x0000 sect=s0 ext
symbol symbol "LOOP" value=0x0007 sect=s0
symbol modsectend - desc=1 value=0x0013 sect=s0

# module TIMER
symbol module "timer"
symbol debugheader "timer.a51" value=16
symbol language - value=0
symbol modsectstart - desc=1 value=0x0100 sect=s0
symbol line - desc=9 value=0x0100 sect=s0
symbol line - desc=10 value=0x0103 sect=s0
symbol line - desc=11 value=0x0109 sect=s0
symbol line - desc=12 value=0x010B sect=s0
symbol line - desc=16 value=0x010C sect=s0
symbol label "TINIT" desc=1 value=0x0100 sect=s0
symbol label "TABLE" desc=1 value=0x010C sect=s0
symbol symbol "TINIT" value=0x0100 sect=s0 ext
symbol symbol "TABLE" value=0x010C sect=s0 ext
symbol modsectend - desc=1 value=0x0114 sect=s0

sectsyms
