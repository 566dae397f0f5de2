// scanner.h - the token source of the debug-information parser.
//
// The debug records of a module follow its kind-4 record in the symbol table.
// The scanner runs over each module five times; every pass delivers its own
// subset of record kinds (the pass masks) and starts with a pass marker
// token 200 + p. The section symbols at the end of the table end the last
// module's passes and then the input.
#pragma once

#include "loadfile.h"

// Tokens besides the record kinds 1..0x7F.
constexpr int SCA_END = 0;              // end of input
constexpr int SCA_PLAIN_SYMBOL = 0x80;  // kind-0 symbol without the external flag
constexpr int SCA_PUBLIC_SYMBOL = 0x81; // kind-0 symbol with it (no pass delivers it)
constexpr int SCA_PASS0 = 200;          // 200 + p starts pass p

struct ScannerState {
    int pass = -1;       // current pass 0..4, -1 before the first module
    long next = 0;       // index of the next symbol to read
    long group = -1;     // index of the current module's kind-4 record
    long symnum = 0;     // index of the symbol read last (for messages)
};
extern ScannerState sca;

// Starts again before the first symbol.
void sca_reset();

// The next token; the record read for it is left in `rec`.
int sca_next(outname &rec);

// Whether pass `pass` delivers token `t` (0..0xFF).
bool sca_in_pass(int t, int pass);
