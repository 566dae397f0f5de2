%*DEFINE(R)(x%R)
%R
