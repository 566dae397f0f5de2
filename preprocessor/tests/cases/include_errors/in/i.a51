x
$include defs.inc
$include( )
$include(abc
$include(missing.inc)
y
$include(far.inc)
z
