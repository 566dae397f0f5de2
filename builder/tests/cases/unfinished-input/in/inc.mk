ifdef A
X = 1
