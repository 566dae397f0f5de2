%EQS(abc,abc) %EQS(abc, abc) %LTS(ab,abc)
%NES(a,b) %LES(b,b) %GTS(b,a) %GES(a,b) %LTS(abc,ab)
