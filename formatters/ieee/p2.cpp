// p2.cpp - the AD extension part: one unnamed NN record and its two ATN records.
#include "output.h"
#include "parts.h"

void p2_gen()
{
    part_positions.p2pos = out_filepos();
    const int n = ++out_state.name_id;
    out_rec("bis", 0xF0, n, "");
    out_rec("bbiii", 0xF1, 0xCE, n, 0, 38);
    out_rec("i", 1);
    out_rec("bbiii", 0xF1, 0xCE, n, 0, 39);
    out_rec("i", 2);
}
