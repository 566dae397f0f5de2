%*DEFINE(R(N))(%IF(%N)THEN(%R(0)%DEFINE(R(N))(x))FI)
%R(1)
