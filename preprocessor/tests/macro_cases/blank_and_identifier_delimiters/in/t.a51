%*DEFINE(PAIR A B)([%A,%B])
%PAIR one two
%*DEFINE(MOVE A @TO B)(mov %B,%A)
%MOVE r1 TO a
%MOVE  #5  TO   r2
%*DEFINE(LD @FROM A)(<%A>)
%LD FROM x
