before
%IN after
%*IN
%OUT(to stderr %EVAL(1))
%*OUT(literal %EVAL(1))
