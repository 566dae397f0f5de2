$include(defs.inc)
$INCLUDE (regs.inc) ; registers
$NOLIST IC(x.inc)
$IC(y.inc)
$XINCLUDE(no.inc)
$include defs.inc
%include(z.inc)
;$include(c.inc)
end
