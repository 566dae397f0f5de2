%MATCH(H @TO T)(a  b c)[%H][%T]
%MATCH(X%(::)Y)(a::b::c)[%X][%Y]
%GTS(é,z) %SUBSTR(ABC,-1,2). %SUBSTR(ABC,2,-1).
%MATCH(Q,)(x,y)[%Q]
%METACHAR()%EVAL(1)
