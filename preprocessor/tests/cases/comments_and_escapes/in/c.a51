A%'note'B
A%1%B
keep%'to the end of the line
next
%0x%2()y%3%%%z
