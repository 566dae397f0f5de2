main code
