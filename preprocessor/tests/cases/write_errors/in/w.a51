hello
%EVAL(1+1)
