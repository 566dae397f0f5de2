%*IN|
%OUT(%EVAL(1))%*OUT(%EVAL(1))|
x %INCLUDE(none.inc)|
