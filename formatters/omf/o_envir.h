// o_envir.h - what brisal knows about the load file and the module being read.
//
// The range flag ("intel") and the wide-layout flag come from the load file's
// header; the language is set to 0 at each module start and by the module's
// language record.
#pragma once

#include <cstdint>

void env_setintel(bool range_flag);
void env_set_nw_aout(bool wide_layout);
// Accepts the language codes 0, 1 and 3 (PL/M-51 and C-51); any other is fatal.
void env_setlanguage(uint32_t code);

bool env_intel();
bool env_nw_aout();
uint32_t env_language();
