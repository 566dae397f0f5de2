// p4.cpp - the section part: the predefined 8051 address spaces and one IEEE
// section per load-file section (a CODE section with stored bytes becomes
// one section per range, CODE$0, CODE$1, ..., numbered on over all CODE
// sections).
//
// The first run fills the section table; the second run rewrites the part in
// place with the memory types the external and debug parts set meanwhile.
// Only one-byte parent indices differ between the two runs.
#include <string>

#include "environ.h"
#include "error.h"
#include "input.h"
#include "output.h"
#include "parts.h"
#include "section.h"

namespace {

constexpr int LETTER_A = 'A', LETTER_B = 'B', LETTER_T = 'T';

struct SectionRecord {
    int index;
    const char *name;
    uint32_t align, base, size;
    int asm_value;
    int letter;
    int parent, sibling;
};

// The 8051's address spaces, parents of the load-file sections.
constexpr SectionRecord SPACES_8051[] = {
    {1, "CODE", 1, 0, 0x10000, 1, LETTER_B, 0, 0},  {2, "XDATA", 1, 0, 0x10000, 2, LETTER_B, 0, 0},
    {3, "IDATA", 1, 0, 0x100, 3, LETTER_B, 0, 0},    {4, "DATA", 1, 0, 0x80, 0, LETTER_B, 3, 0},
    {5, "BDATA", 1, 0x20, 0x10, 4, LETTER_B, 4, 0},  {6, "BIT", 1, 0, 0x80, 5, LETTER_T, 4, 5},
};

bool table_defined = false;   // the first run has filled the section table

void write_section(const SectionRecord &s)
{
    if (s.letter != LETTER_A)
        out_rec("bicsii", 0xE6, s.index, s.letter, s.name, s.parent, s.sibling);
    else if (s.parent != 0)
        out_rec("biccsi", 0xE6, s.index, 'A', 'S', s.name, s.parent);
    else
        out_rec("biccs", 0xE6, s.index, 'A', 'S', s.name);
    out_rec("bii", 0xE7, s.index, uint32_t(env_to_mau(s.align)));
    out_rec("bbil", 0xE2, 0xD3, s.index, uint32_t(env_to_mau(s.size)));
    out_rec("bbil", 0xE2, 0xCC, s.index, uint32_t(env_to_mau(s.base)));
    if (s.letter == LETTER_B || s.letter == LETTER_T)
        out_rec("bbii", 0xE2, 0xCD, s.index, s.asm_value);
}

// Takes the next range piece; the caller presets the values used when the
// load file has no range area.
void next_piece(uint32_t &start, uint32_t &length, const std::string &name)
{
    if (!inp_getrange(start, length))
        err_fatal("Missing range record(s) for section: %s", name.c_str());
}

}  // namespace

void p4_gen()
{
    part_positions.p4pos = out_filepos();
    inp_restart_ranges();
    const bool is_8051 = env_state.target == 1;
    int index = 1;
    if (is_8051) {
        for (const SectionRecord &s : SPACES_8051)
            write_section(s);
        index = 7;
    }

    outsect sect{};
    std::string name;
    int code_piece = 0;   // "CODE$" numbers run on over every CODE section of the part
    for (int code = LF_SECT_FIRST; inp_section(sect, name); code++) {
        const int parent = is_8051 ? sec_memory_space(sec_mvalue(code)) : 0;
        int64_t left = sect.flen;
        if (name == "CODE" && sect.flen > 0) {
            for (; left > 0; code_piece++) {
                uint32_t start = sect.start, length = sect.flen;
                next_piece(start, length, name);
                left -= length;
                const std::string piece_name = "CODE$" + std::to_string(code_piece);
                write_section({index, piece_name.c_str(), sect.align, sect.start, start + length,
                               0, LETTER_A, parent, 0});
                if (!table_defined)
                    sec_define(code, index, sect.start, start, start + length);
                index++;
            }
        } else {
            while (left > 0) {
                uint32_t start = sect.start, length = sect.flen;
                next_piece(start, length, name);
                left -= length;
            }
            write_section({index, name.c_str(), sect.align, sect.start, sect.size, 0, LETTER_A,
                           parent, 0});
            if (!table_defined)
                sec_define(code, index, sect.start, sect.start, sect.start + sect.size);
            index++;
        }
    }
    table_defined = true;
}
