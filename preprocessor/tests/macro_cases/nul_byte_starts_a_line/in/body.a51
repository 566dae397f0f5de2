%*DEFINE(M)(
$include(nul.inc)
after)%M
end
