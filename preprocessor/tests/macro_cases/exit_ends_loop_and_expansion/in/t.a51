%REPEAT(5)(a%EXIT b)c
%*DEFINE(E)(x%EXIT y)
%E|
