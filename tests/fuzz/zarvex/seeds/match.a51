%MATCH(A,B)(x,y,z)%A/%B
%MATCH(A B)(one two three)%A/%B
%MATCH(H @TO T)(10 TO 20)%H/%T
%MATCH(P%(::)Q)(a::b)%P %Q
%MATCH(1,B)(x)
