%*DEFINE(SHIFT%(<<)A%1;B)(%A:%B)
%SHIFT<<left;right
