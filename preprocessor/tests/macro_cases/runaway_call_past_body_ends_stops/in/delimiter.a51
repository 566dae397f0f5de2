%*DEFINE(D(N)X)(%D(1)X)
%D(1)X
after
%D(2)X
last
