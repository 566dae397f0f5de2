// p6.cpp - the debug information part: the parser over the symbol table.
//
// The part is whatever the debug-information parser writes (parser.y); a load
// file without modules leaves it empty.
#include "p6.h"

#include "error.h"
#include "generate.h"
#include "output.h"
#include "parser.tab.h"
#include "parts.h"
#include "scanner.h"

void p6_gen()
{
    part_positions.p6pos = out_filepos();
    sca_reset();
    gen_reset();
    if (yyparse() != 0)
        err_fatal("cannot parse a.out symbol records");
}
