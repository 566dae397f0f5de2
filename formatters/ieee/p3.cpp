// p3.cpp - the environment part: host code and tool code.
//
// Written twice; the second copy carries the tool code that the modules'
// language records set while the debug part was written. The tool code is a
// fixed 4-byte number and the name index is taken only once, so both copies
// have the same length.
#include "environ.h"
#include "output.h"
#include "parts.h"

namespace {
int p3_name_id = 0;   // 0 until the first run took its name index
}

void p3_gen()
{
    part_positions.p3pos = out_filepos();
    if (p3_name_id == 0)
        p3_name_id = ++out_state.name_id;
    const int n = p3_name_id;
    out_rec("bis", 0xF0, n, "");
    out_rec("bbiii", 0xF1, 0xCE, n, 0, 53);
    out_rec("i", env_state.host);
    out_rec("bbiii", 0xF1, 0xCE, n, 0, 54);
    out_rec("L", env_state.toolcode);
    out_rec("ii", env_state.toolversion, env_state.toolrevision);
}
