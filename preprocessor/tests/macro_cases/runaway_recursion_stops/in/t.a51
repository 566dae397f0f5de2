%*DEFINE(R)(%R x)
%R
after
