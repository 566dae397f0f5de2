%DEFINE(P(A))()%P%EVAL(1)
next
