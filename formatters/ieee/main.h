// main.h - the option settings of quelto's command line.
//
// They are set only by the command line (main.cpp) and read by the parts
// that depend on them.
#pragma once

#include <cstdint>

constexpr unsigned MA_COMPMODE_STRICT = 0x02;  // "-c": strict IEEE-695 debug information

struct MainOptions {
    uint32_t startaddr = 0;   // execution start address for the trailer part ("-s")
    int32_t hostcode = -1;    // host environment code ("-h"); negative: not given
    unsigned compmode = 0;    // MA_COMPMODE_STRICT when "-c" was given
};
extern MainOptions ma_options;

extern uint32_t &ma_startaddr;
extern int32_t &ma_hostcode;
extern unsigned &ma_compmode;
