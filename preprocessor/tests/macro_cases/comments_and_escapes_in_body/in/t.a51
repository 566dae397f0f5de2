%DEFINE(C)(a%'note'b%1)c)
%C
