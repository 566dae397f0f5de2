$include(big.inc)
%NOSUCH
