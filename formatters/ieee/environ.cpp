// environ.cpp - the environment module and the target table.
//
// The option settings of the command line (ma_options) are stored here as
// well, so every module that reads them links without the driver.
#include "environ.h"

#include "reg.h"

MainOptions ma_options;

EnvState env_state;

namespace {

struct TargetRow {
    int code;
    const char *name;
    int mau;
    int pointersize;
};

// Looked up by code; the last row stands for every code not listed.
constexpr TargetRow target_table[] = {
    {1, "8051", 8, 2},  {2, "8096", 8, 2},  {3, "68000", 8, 4},
    {4, "Z80", 8, 2},   {6, "80166", 8, 4}, {-1, "unknown", 8, 2},
};

const TargetRow &target_row(int code)
{
    for (const TargetRow &row : target_table)
        if (row.code == code)
            return row;
    return target_table[sizeof target_table / sizeof target_table[0] - 1];
}

}  // namespace

void env_init()
{
    env_state.toolversion = 1;
    env_state.toolrevision = 0;
    env_setlanguage(0);
    env_state.host = ma_options.hostcode >= 0 ? ma_options.hostcode : 2;
}

void env_settarget(int code)
{
    if (env_state.target != 0)
        return;
    const TargetRow &row = target_row(code);
    env_state.targetname = row.name;
    env_state.mau = row.mau;
    env_state.bytes_per_mau = row.mau / 8;
    env_state.pointersize = row.pointersize;
    env_state.target = code;
    reg_settarget(code);
}

void env_setlanguage(int code)
{
    env_state.language = code;
    if (code != 0)
        env_state.typecode = 1;
    env_state.toolcode = code == 3 ? 407 : code == 1 ? 408 : 0;
    env_state.no_hll = code != 0 && env_state.target != 1 && code != 1 && code != 2;
}

void env_setpointersize(long bits)
{
    env_state.pointersize = static_cast<int>(bits / env_state.mau);
}

void env_setbyteorder(int bits)
{
    env_state.byteorder = (bits & 3) != 0 ? 'M' : 'L';
}

void env_setintel(int flag) { env_state.intel = flag; }
void env_setnwaout(int flag) { env_state.nw_aout = flag; }

long env_to_mau(long bytes) { return bytes / env_state.bytes_per_mau; }
