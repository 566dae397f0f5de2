%SET(I,2)
%WHILE(%I GT 0)(a
%EVAL(5/0)
b%SET(I,%I-1))
after %EVAL(5/0)
%REPEAT(2)(x
%EVAL(5/0)
)
end %EVAL(5/0)
