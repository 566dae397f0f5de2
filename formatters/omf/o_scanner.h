// o_scanner.h - the two-pass scanner that turns symbol records into the debug
// grammar's tokens.
//
// Tokens are record kinds (1..0x7F) plus 0x80 (a plain kind-0 symbol), 0x81
// (a kind-0 symbol with the external flag), 0x82 (end of module), 200 (end of
// pass 0) and 201 (end of input). Pass 0 delivers only the memory type records
// (0x5D); pass 1 delivers the module contents. Every token's value is its
// symbol record.
#pragma once

#include "o_input.h"

enum : int {
    TOK_LOCAL_SYMBOL = 0x80,
    TOK_PUBLIC_SYMBOL = 0x81,
    TOK_MODULE_END = 0x82,
    TOK_PASS_END = 200,
    TOK_INPUT_END = 201,
};

int sca_next(SymbolRecord &value);
