// main.cpp - entry point of zarvex, the 8051 macro preprocessor.
#include "driver.h"

int main(int argc, char **argv) { return zarvex_main(argc, argv); }
