Y = $(Z)
Z = $(Y)
all: $(Y)
