%*DEFINE(R)(%R %R x)
%R
after
