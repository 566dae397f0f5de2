// o_envir.cpp - load-file flags and the current module's language.
#include "o_envir.h"

#include "o_error.h"

static struct Environment {
    bool intel = false;     // the header's range flag
    bool nw_aout = false;   // wide layout
    uint32_t language = 0;
} env;

void env_setintel(bool range_flag) { env.intel = range_flag; }
void env_set_nw_aout(bool wide_layout) { env.nw_aout = wide_layout; }

void env_setlanguage(uint32_t code)
{
    if (code != 0 && code != 1 && code != 3)
        err_fatal("Language not equal to PL/M-51 or C-51.\n");
    env.language = code;
}

bool env_intel() { return env.intel; }
bool env_nw_aout() { return env.nw_aout; }
uint32_t env_language() { return env.language; }
