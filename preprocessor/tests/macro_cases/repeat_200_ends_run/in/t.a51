a
%REPEAT(200)(x)
b
