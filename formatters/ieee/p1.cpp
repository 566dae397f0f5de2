// p1.cpp - the header part: MB, AD and the part positions (ASW records).
//
// Written first with every position 0 and then again in place once the
// positions are known. Positions are fixed 4-byte numbers, so the second
// copy has the length of the first.
#include <string>

#include "environ.h"
#include "output.h"
#include "parts.h"

PartPositions part_positions;

namespace {

struct HeaderState {
    std::string module;        // module name of the MB record
    bool written = false;      // the first copy is out
    int pointersize = 0;       // AD pointer size of the first copy
};
HeaderState p1;

// A part that holds nothing starts where the next one starts; its position is then 0.
long nonempty(long pos, long next)
{
    return pos == next ? 0 : pos;
}

void asw(int part, long pos)
{
    out_rec("bbbL", 0xE2, 0xD7, part, static_cast<uint32_t>(pos));
}

}  // namespace

void p1_setmodule(const char *name)
{
    p1.module = name;
}

void p1_gen()
{
    out_rec("bss", 0xE0, env_state.targetname, p1.module);

    // The debug information may have changed the pointer size since the first
    // copy. The rewrite cannot change the record's length, so a size whose
    // number would be longer or shorter keeps the first copy's value.
    int pointersize = env_state.pointersize;
    if (!p1.written)
        p1.pointersize = pointersize;
    else if (out_number_size(uint32_t(pointersize)) != out_number_size(uint32_t(p1.pointersize)))
        pointersize = p1.pointersize;
    out_rec("biic", 0xEC, env_state.mau, pointersize, env_state.byteorder);

    asw(0, part_positions.p2pos);
    asw(1, part_positions.p3pos);
    asw(2, nonempty(part_positions.p4pos, part_positions.p5pos));
    asw(3, nonempty(part_positions.p5pos, part_positions.p6pos));
    asw(4, nonempty(part_positions.p6pos, part_positions.p7pos));
    asw(5, nonempty(part_positions.p7pos, part_positions.p8pos));
    asw(6, part_positions.p8pos);
    asw(7, part_positions.MEpos);
    p1.written = true;
}
