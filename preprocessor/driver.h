// driver.h - the preprocessor's run: command line, files, module start-up, the grammar.
#pragma once

int zarvex_main(int argc, char **argv);
