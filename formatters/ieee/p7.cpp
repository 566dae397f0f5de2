// p7.cpp - the data part: the section contents in LD records of at most 127
// bytes, one SB/ASP group per piece (range) of each section.
#include <algorithm>

#include "environ.h"
#include "error.h"
#include "input.h"
#include "output.h"
#include "parts.h"
#include "section.h"

namespace {

constexpr uint32_t LD_CHUNK = 127;

// Writes `length` bytes of the contents as LD records.
void write_chunks(uint32_t length)
{
    uint8_t buffer[LD_CHUNK];
    while (length > 0) {
        const uint32_t k = std::min(length, LD_CHUNK);
        inp_data(buffer, k);
        out_rec("bd", 0xED, k, static_cast<const uint8_t *>(buffer));
        length -= k;
    }
}

}  // namespace

void p7_gen()
{
    part_positions.p7pos = out_filepos();
    inp_restart_ranges();
    inp_restart_data();
    outsect sect{};
    std::string name;
    for (int code = LF_SECT_FIRST; inp_section(sect, name); code++) {
        if (sect.flen == 0)
            continue;
        uint32_t start = sect.start, length = sect.flen;
        uint32_t left = sect.flen;
        while (left > 0) {
            // Without a range area the request leaves the whole section as the piece.
            if (!inp_getrange(start, length))
                err_fatal("Missing range record(s) for section: %s", name.c_str());
            // A piece never takes more than the section has left, so a bad range
            // cannot move the following sections' bytes.
            const uint32_t take = std::min(length, left);
            left -= take;
            const int index = sec_index(code, start);
            out_rec("bi", 0xE5, index);
            out_rec("bbil", 0xE2, 0xD0, index, uint32_t(env_to_mau(start)));
            write_chunks(take);
        }
    }
}
