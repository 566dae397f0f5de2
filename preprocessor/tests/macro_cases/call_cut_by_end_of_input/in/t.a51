%*DEFINE(PAIR A B)([%A,%B])
%PAIR one
