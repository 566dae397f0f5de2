%*DEFINE(LIT(A))(%EVAL(%A) %A)
%*LIT(7)
%LIT(7)
%*DEFINE(ADD(A,B))(%A+%B)
%*ADD(1,2)|
