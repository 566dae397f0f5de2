%(literal %EVAL(1) text) %*DEFINE(W(A))(%(x %A y))
%W(arg)
%(a(b)c)
