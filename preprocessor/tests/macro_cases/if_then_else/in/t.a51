%IF(2)THEN(yes)ELSE(no)FI
%IF(3)THEN(yes)ELSE(no)FI
%IF(0)THEN(yes)FI.
x
