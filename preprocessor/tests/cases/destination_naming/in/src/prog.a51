mov a,#1
