$include(t.inc)
after
%EVAL(3)