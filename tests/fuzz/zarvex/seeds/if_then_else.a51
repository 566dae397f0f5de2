%IF(3)THEN(yes)ELSE(no)FI
%IF(2)THEN(yes)else(no)fi
%IF(0)THEN(yes)FI
%IF(1)THEN(a)FIX
%IF(1)(missing)
%*IF(%EQS(a,a))THEN(%EVAL(1))FI
