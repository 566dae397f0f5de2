%*DEFINE(INC)(
$include(part.inc)
after)
%INC
