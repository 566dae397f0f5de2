A%'note'B
A%1%B
%3abcdef
%'comment to the end of the line
line %0after
%EVAL(1%'c'+2)
