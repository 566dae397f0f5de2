%DEFINE(P(A))()%SET(V,%P+1)[%V]
next
