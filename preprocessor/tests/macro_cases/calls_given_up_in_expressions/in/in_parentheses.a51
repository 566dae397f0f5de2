%DEFINE(P(A))()%EVAL(2*(%P+1))
next
