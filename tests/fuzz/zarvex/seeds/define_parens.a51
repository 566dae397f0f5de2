%*DEFINE(MOVE(A,B))(	MOV	%A,%B
)
%MOVE(R1,#5)
%MOVE( A , @R0 )
