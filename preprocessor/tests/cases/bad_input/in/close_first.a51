%EVAL(1))) ))
%LEN(a)b))
