%*DEFINE(M(A,B))(<%A|%B>)
%M(x, y)
%M((1,2),z)
