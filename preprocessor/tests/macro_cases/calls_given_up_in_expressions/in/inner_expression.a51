%*DEFINE(ID(X))(%X)%EVAL(%ID(%EVAL(1++))+2)
next
