%DEFINE(P(A))()%IF(%P EQ 1) THEN (yes) ELSE (no) FI
next
