%*DEFINE(L1)LOCAL T(%T)
%*DEFINE(W%(<<)A)(<%A>)
%W<<zz
