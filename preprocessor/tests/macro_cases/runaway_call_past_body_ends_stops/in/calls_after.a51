%*DEFINE(D(N)X)(%D(1)X)
%*DEFINE(M(A))(<%A>)
%D(1)X
%M(1) %NOSUCH
