%EVAL((1)
