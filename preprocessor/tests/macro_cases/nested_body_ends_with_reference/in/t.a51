%*DEFINE(S(R))(a%R)
%*DEFINE(T)(%S(x) y)%T
%REPEAT(2)(%S(r)
)
%SET(N,2)
%WHILE(%N GT 0)(%S(w)%SET(N,%N-1)
)
%*DEFINE(L)LOCAL Q(b%Q)
%*DEFINE(U)(%L;)%U
%*DEFINE(V(R))(<%S(s)>%R)%V(o) end
