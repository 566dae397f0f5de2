a
%REPEAT(140)(x)
b
