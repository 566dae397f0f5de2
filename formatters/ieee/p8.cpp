// p8.cpp - the trailer part: the execution start address and the module end.
#include "environ.h"
#include "output.h"
#include "parts.h"

void p8_gen()
{
    part_positions.p8pos = out_filepos();
    out_rec("bbblb", 0xE2, 0xC7, 0xBE, uint32_t(env_to_mau(long(ma_options.startaddr))), 0xBF);
    part_positions.MEpos = out_filepos();
    out_rec("b", 0xE1);
}
