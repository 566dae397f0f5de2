%*DEFINE(D00N(N)D)(%D00N())%D00N()
after
