%SET(I,2)
%WHILE(%I GT 0)(
%NOSUCH
%SET(I,%I-1))
done
