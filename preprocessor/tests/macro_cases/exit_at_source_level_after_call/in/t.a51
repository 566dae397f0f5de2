%*DEFINE(E)(e)
%E
%EXIT after
%E
