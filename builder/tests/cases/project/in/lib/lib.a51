lib code
