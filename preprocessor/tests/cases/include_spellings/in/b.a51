line1
$include(defs.inc)
line3
$INCLUDE (defs.inc) ; registers
$NOLIST IC(defs.inc)
$IC(defs.inc)
$XINCLUDE(defs.inc)
; $include(defs.inc)
%include(defs.inc)
$ include(defs.inc)
last
