%*DEFINE(M(A,B))(%A%B)
%M(x
