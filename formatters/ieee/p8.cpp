// p8.cpp - the trailer part: the execution start address and the module end.
#include "environ.h"
#include "main.h"
#include "output.h"
#include "parts.h"

void p8_gen()
{
    p1_p8pos = out_filepos();
    out_rec("bbblb", 0xE2, 0xC7, 0xBE, uint32_t(env_to_mau(long(ma_startaddr))), 0xBF);
    p1_MEpos = out_filepos();
    out_rec("b", 0xE1);
}
