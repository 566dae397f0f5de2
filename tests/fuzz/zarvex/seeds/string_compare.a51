%EQS(abc,abc) %EQS(abc, abc) %NES(a,b) %LTS(ab,abc) %LES(b,a) %GTS(b,a) %GES(a,a)
%EQS(x)
