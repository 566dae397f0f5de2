%EVAL(%IN 5)|
%IN
x
