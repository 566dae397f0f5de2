%EVAL(%DEFINE(P(A))()%P))
next
