%*DEFINE(P(A))(<%A>)
%REPEAT(2)(%P(x))
%A
