util code
