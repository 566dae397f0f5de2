// p5.cpp - the external part: the public symbols, and the section attributes
// that the symbol table carries (section symbols, module section records).
#include "environ.h"
#include "input.h"
#include "output.h"
#include "parts.h"
#include "section.h"

namespace {

// The name index n ties the name record to the attribute and value records that follow it.
void write_public(const outname &sym)
{
    const int c = sym.sect;
    const bool is_8051 = env_state.target == 1;
    // Leaving before the name index is taken keeps skipped symbols from using up a number.
    if (is_8051 && c == LF_SECT_ABSOLUTE)
        return;
    const int n = ++out_state.name_id;
    out_rec("bis", 0xE8, n, inp_string(sym.name));
    if (c >= LF_SECT_FIRST && sec_type(c) == SEC_TYPE_CODE)
        out_rec("bbiiii", 0xF1, 0xC9, n, 15, 19, 1);
    else
        out_rec("bbiii", 0xF1, 0xC9, n, 0, 19);
    const uint32_t v = sym.value;
    // On 8051 the address is split into section and offset: 0x120 with base 0x100 gives 0x20. The
    // value helps pick the index because p4_gen may split one CODE section into several.
    if (is_8051)
        out_rec("bbicilb", 0xE2, 0xC9, n, 'L', sec_index(c, v),
                uint32_t(env_to_mau(v)) - sec_base(c), 0xA5);
    else
        out_rec("bbil", 0xE2, 0xC9, n, uint32_t(env_to_mau(v)));
}

}  // namespace

void p5_gen()
{
    // If nothing is written here, p6pos gets the same value and p1_gen writes this position as 0.
    part_positions.p5pos = out_filepos();
    const uint16_t external = lf_external_bit(inp_header().magic);
    outname sym{};
    for (long i = 0; inp_symbol(sym, i); i++) {
        if (sym.type & LF_TYPE_BIT15)
            continue;
        switch (lf_type_kind(sym.type)) {
        case LF_REC_SYMBOL:
            if (sym.type & external)
                write_public(sym);
            break;
        // Section records write no output here; p4_gen's second run picks up the resulting memory
        // types.
        case LF_REC_SECTION:
            sec_setsectype(sym);
            break;
        case LF_REC_MODSECT_START:
            sec_settype(sym);
            break;
        case LF_REC_MODSECT_END:
            sec_setmvalue(sym);
            break;
        default:
            break;
        }
    }
}
