text with ) and (( unbalanced
%EVAL((1)
%DEFINE(U)(
%LEN(a))
%*DEFINE(P(A))(%A)%P(a))b)
%