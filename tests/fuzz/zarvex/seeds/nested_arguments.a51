%*DEFINE(ADD(A,B))(%A+%B)
%ADD(1,2) %EVAL(%ADD(1,2)*2)
%ADD(%EVAL(1+1),%LEN(abc))
%ADD(x
