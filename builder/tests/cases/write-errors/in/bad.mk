X = 1
no colon here
