// environ.h - the environment: the global description of target, language,
// tool and load-file layout that every part of quelto consults.
//
// One instance, filled before any output: the command line may fix the
// target, the load file's header sets the layout flags, byte order and (when
// not fixed yet) the target, and the debug records set the language and the
// pointer size while the debug part is written.
#pragma once

#include <cstdint>
#include <string>

struct EnvState {
    int target = 0;              // 1 8051, 2 8096, 3 68000, 4 Z80, 6 80166; 0 = not set yet
    std::string targetname;      // "8051", ..., "unknown"
    int mau = 8;                 // bits per minimum addressable unit
    int bytes_per_mau = 1;
    int pointersize = 2;         // MAUs per address
    char byteorder = 'L';        // 'M' most significant first, or 'L'
    int language = 0;            // language of the debug information (0 none, 1, 2, 3)
    int typecode = 0;            // 1 once a language was set
    int toolcode = 0;            // 407 for language 3, 408 for language 1, else 0
    int toolversion = 1;
    int toolrevision = 0;
    int no_hll = 0;              // the parser drops most debug records (see env_setlanguage)
    int host = 2;                // host environment code
    int nw_aout = 0;             // wide load-file layout
    int intel = 0;               // range records present; external flag is bit 0x40
};
extern EnvState env_state;

// The option settings of quelto's command line. They are set only by the
// command line (main.cpp) and read by the parts that depend on them; they live
// in environ.cpp, so every module that reads them links without the driver.
constexpr unsigned MA_COMPMODE_STRICT = 0x02;  // "-c": strict IEEE-695 debug information

struct MainOptions {
    uint32_t startaddr = 0;   // execution start address for the trailer part ("-s")
    int32_t hostcode = -1;    // host environment code ("-h"); negative: not given
    unsigned compmode = 0;    // MA_COMPMODE_STRICT when "-c" was given
};
extern MainOptions ma_options;

// Tool version and revision, language 0, host code from the "-h" option.
void env_init();
// Target settings from the target table and the target's register table;
// does nothing once a target is set.
void env_settarget(int code);
void env_setlanguage(int code);
void env_setpointersize(long bits);
void env_setbyteorder(int bits);
void env_setintel(int flag);
void env_setnwaout(int flag);
// Bytes to MAUs; every address, size and offset written goes through it.
long env_to_mau(long bytes);
