%%%% IC(defs.inc)
$IC(defs.inc)
last
