%EQS(abc) tail
%IF(1) X
%EVAL 5
%DEFINE(%EVAL(1))(x) rest
%DEFINE(M %+)(x) rest
ok
%DEFINE(M