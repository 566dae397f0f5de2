line one
%EVAL(1 EQ 1 EQ 1) after
%EVAL(5/0)
%EVAL(2 EQ 2)
text %EVAL(5 MOD 0) more
%EVAL(1 +) %EVAL(2)
