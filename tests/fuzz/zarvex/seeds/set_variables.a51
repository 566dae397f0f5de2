%SET(X,5)%X
%SET(X,%X*2+1)%X
%SET(Y,%EVAL(1)+1)%Y
%EVAL(2*%X+1)
%*SET(Z,3)
