%*DEFINE(R)(%R)
%R
