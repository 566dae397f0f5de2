; blinker for the 8051 board
$include(defs.inc)
%*DEFINE(DELAY(N))(%REPEAT(%N)(	nop
))
%*DEFINE(WAITBIT(B))LOCAL W(%W:	jnb	%B,%W
)
%*DEFINE(HANDSHAKE(REQ,ACK))(	setb	%REQ
%WAITBIT(%ACK)	clr	%REQ
)
	org	0000h
	ljmp	start
	org	000bh
	ljmp	timer0_isr
	org	0030h
start:
	mov	sp,#5fh
	mov	tmod,#01h
	mov	th0,#0fch
	mov	tl0,#18h
	setb	et0
	setb	ea
	setb	tr0
%IF(%DEBUG)THEN(
	mov	p2,#0ffh	; debug port on
)ELSE(
	nop
)FI
main:
%HANDSHAKE(P1.1,P3.2)
%DELAY(%EVAL(%CLOCK_MHZ/4))
%HANDSHAKE(P1.2,P3.3)
	sjmp	main
timer0_isr:
%SAVEBANK
	cpl	LED
	mov	th0,#0fch
	mov	tl0,#18h
%RESTBANK
	reti
; squares for the display driver
%SET(I,0)
squares:
%WHILE(%I LT 4)(	db	%EVAL(%I*%I)
%SET(I,%I+1))
%IF(%DEBUG AND %CLOCK_MHZ GT 20)THEN(fast	equ	1)ELSE(fast	equ	0)FI
sub00:
	mov	a,r0
	add	a,#00h
	mov	r1,a
	ret
sub01:
	mov	a,r1
	add	a,#03h
	mov	r2,a
	ret
sub02:
	mov	a,r2
	add	a,#06h
	mov	r3,a
	ret
sub03:
	mov	a,r3
	add	a,#09h
	mov	r4,a
	ret
sub04:
	mov	a,r4
	add	a,#0ch
	mov	r5,a
	ret
sub05:
	mov	a,r5
	add	a,#0fh
	mov	r6,a
	ret
sub06:
	mov	a,r6
	add	a,#12h
	mov	r7,a
	ret
sub07:
	mov	a,r7
	add	a,#15h
	mov	r0,a
	ret
sub08:
	mov	a,r0
	add	a,#18h
	mov	r1,a
	ret
sub09:
	mov	a,r1
	add	a,#1bh
	mov	r2,a
	ret
sub10:
	mov	a,r2
	add	a,#1eh
	mov	r3,a
	ret
sub11:
	mov	a,r3
	add	a,#21h
	mov	r4,a
	ret
sub12:
	mov	a,r4
	add	a,#24h
	mov	r5,a
	ret
sub13:
	mov	a,r5
	add	a,#27h
	mov	r6,a
	ret
sub14:
	mov	a,r6
	add	a,#2ah
	mov	r7,a
	ret
sub15:
	mov	a,r7
	add	a,#2dh
	mov	r0,a
	ret
sub16:
	mov	a,r0
	add	a,#30h
	mov	r1,a
	ret
sub17:
	mov	a,r1
	add	a,#33h
	mov	r2,a
	ret
sub18:
	mov	a,r2
	add	a,#36h
	mov	r3,a
	ret
sub19:
	mov	a,r3
	add	a,#39h
	mov	r4,a
	ret
sub20:
	mov	a,r4
	add	a,#3ch
	mov	r5,a
	ret
sub21:
	mov	a,r5
	add	a,#3fh
	mov	r6,a
	ret
sub22:
	mov	a,r6
	add	a,#42h
	mov	r7,a
	ret
sub23:
	mov	a,r7
	add	a,#45h
	mov	r0,a
	ret
sub24:
	mov	a,r0
	add	a,#48h
	mov	r1,a
	ret
sub25:
	mov	a,r1
	add	a,#4bh
	mov	r2,a
	ret
sub26:
	mov	a,r2
	add	a,#4eh
	mov	r3,a
	ret
sub27:
	mov	a,r3
	add	a,#51h
	mov	r4,a
	ret
sub28:
	mov	a,r4
	add	a,#54h
	mov	r5,a
	ret
sub29:
	mov	a,r5
	add	a,#57h
	mov	r6,a
	ret
sub30:
	mov	a,r6
	add	a,#5ah
	mov	r7,a
	ret
sub31:
	mov	a,r7
	add	a,#5dh
	mov	r0,a
	ret
sub32:
	mov	a,r0
	add	a,#60h
	mov	r1,a
	ret
sub33:
	mov	a,r1
	add	a,#63h
	mov	r2,a
	ret
sub34:
	mov	a,r2
	add	a,#66h
	mov	r3,a
	ret
sub35:
	mov	a,r3
	add	a,#69h
	mov	r4,a
	ret
sub36:
	mov	a,r4
	add	a,#6ch
	mov	r5,a
	ret
sub37:
	mov	a,r5
	add	a,#6fh
	mov	r6,a
	ret
sub38:
	mov	a,r6
	add	a,#72h
	mov	r7,a
	ret
sub39:
	mov	a,r7
	add	a,#75h
	mov	r0,a
	ret
	end
