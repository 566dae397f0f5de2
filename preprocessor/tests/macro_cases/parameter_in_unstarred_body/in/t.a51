%DEFINE(M(A))(%A)
%M(x)
