%SET(I,3)%WHILE(%I GT 0)(line %I
%SET(I,%I-1))
done
%WHILE(0)(never)
