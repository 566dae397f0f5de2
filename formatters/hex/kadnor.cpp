// kadnor.cpp - the Intel hex formatter: load file in, Intel hex records out.
//
// Records: data (type 00), extended segment address (02) where addresses pass
// 64K or hex16 output is asked for, start segment address (03) with -c, and
// the end of file record (01). The section walk is co_process (co_walk.h);
// this file holds the command line, the record writer and the 64K handling.
#include "co_error.h"
#include "co_input.h"
#include "co_text.h"
#include "co_walk.h"
#include "startup.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char *PROGRAM = "kadnor";
constexpr size_t MAX_DATA = 252;   // data bytes an Intel hex record may hold here

struct kadnor_state {
    int mode = 8;              // 8: hex8, 16: hex16 (segment records before every piece)
    uint32_t offset = 0;       // -a offset added to data addresses
    uint32_t segmoff = 0;      // -a segment
    bool c_flag = false;
    uint32_t instr = 0, segm = 0;   // -c start offset and segment
    uint32_t segmjump = 0;     // segment base added by crossing 64K, per section
    uint32_t offset_in_use = 0;     // the section's -a offset, added to the address of every piece
};

std::string usage_text()
{
    const int w = int(std::strlen(PROGRAM));
    char buf[2048];
    std::snprintf(buf, sizeof buf,
        "Usage: %s [-l<count>] [-z] [-s<sectlist>] [-p<offset> [-e<hex>] ] [-i8]\n"
        "       %*s [-i16 ] [-c<address>[,<address>]] [-a<address>[,<address>]]\n"
        "       %*s [-w] [infile] [[-o] outfile]\n"
        "       %s -V\n"
        "       %s -?\n"
        "\nExplanation of options:\n"
        "          -l count    : Number of bytes in Intel Hex record\n"
        "          -z          : Do not output records with zeroes only\n"
        "          -s sectlist : Convert sections in <section list> only\n"
        "          -i8         : Output Intel hex8 records\n"
        "          -i16        : Output Intel hex16 records\n"
        "          -c address  : Define the code start address\n"
        "          -a address  : Add offset to the address of data records\n"
        "          -e hex      : Convert specified number of bytes\n"
        "          -p offset   : Convert from specified offset in section\n"
        "          -w          : Select word address count instead of byte address count\n"
        "          -o          : Use named file for output\n"
        "          -V          : Display version header\n"
        "          -?          : Display explanation of options \n\n"
        "       If the infile and outfile are not specified, stdin and stdout are used.\n"
        "       If only one file is specified, stdout is used for output.\n",
        PROGRAM, w, "", w, "", PROGRAM, PROGRAM);
    return buf;
}

// ---- Records -------------------------------------------------------------------------------

// One record: ':', count, 16-bit address, type, data, two's complement checksum.
void write_record(co_run &r, unsigned type, uint32_t address, const uint8_t *data, size_t n)
{
    co_line l = line_begin(r.out, ":");
    line_byte(l, unsigned(n));
    line_word(l, address & 0xFFFF);
    line_byte(l, type);
    line_bytes(l, data, n);
    line_byte(l, (0x100 - (l.sum & 0xFF)) & 0xFF);
    line_end(r.out, l);
}

void write_data(co_run &r, const uint8_t *data, size_t n, uint32_t a)
{
    if (n > MAX_DATA)
        er_fatal("recordlength to large.\n");
    if (!(r.z_flag && co_all_zero(data, n)))
        write_record(r, 0x00, a, data, n);
}

void write_segment(co_run &r, kadnor_state &st)
{
    uint32_t segment = (st.segmoff + st.segmjump) & 0xFFFF;
    const uint8_t b[] = {uint8_t(segment >> 8), uint8_t(segment)};
    write_record(r, 0x02, 0, b, sizeof b);
}

void write_start(co_run &r, kadnor_state &st)
{
    const uint8_t b[] = {uint8_t(st.segm >> 8), uint8_t(st.segm), uint8_t(st.instr >> 8), uint8_t(st.instr)};
    write_record(r, 0x03, 0, b, sizeof b);
}

// The record writer of the section walk, with the 64K segment handling.
struct kadnor_writer {
    static constexpr const char *E_WITHOUT_P = "-e option must be used in combination with -p opion!\n";
    static constexpr const char *P_TOO_BIG = "-p flag: offset is too big for section %d \n";
    kadnor_state &st;

    void begin_section(co_run &)
    {
        st.segmjump = 0;
        st.offset_in_use = st.offset;
    }

    // Every piece is placed by its own address: a piece below 64K that follows a crossing in
    // the same section goes back to segment 0 and still gets the -a offset, so its bytes land
    // where the load file puts them rather than 64K higher.
    uint32_t begin_piece(co_run &r, uint32_t a)
    {
        a += st.offset_in_use;
        if (a > 0xFFFF) {
            st.mode = 16;
            st.segmjump = (a >> 4) & 0xF000;
            a &= 0xFFFF;
        } else {
            st.segmjump = 0;
        }
        if (st.mode == 16)
            write_segment(r, st);
        return a;
    }

    uint32_t record(co_run &r, const uint8_t *data, size_t n, uint32_t a, bool full)
    {
        // A full record's crossing test counts addresses; a final short record's counts bytes.
        uint32_t span = (full && r.w_flag) ? uint32_t(n / 2) : uint32_t(n);
        if (a + span <= 0xFFFF) {
            write_data(r, data, n, a);
            return a + uint32_t(r.w_flag ? r.linelength / 2 : r.linelength);
        }
        size_t first = 0x10000 - a;
        write_data(r, data, first, a);
        st.segmjump += 0x1000;
        st.mode = 16;
        if (full || n > first)
            write_segment(r, st);
        if (n > first)
            write_data(r, data + first, n - first, 0);
        return uint32_t(n - first);
    }
};

// Reads one or two hex values ("a" or "s,a"); both must fit 16 bits.
int hex_pair(const char *arg, uint32_t *s, uint32_t *a, const char *notation, const char *too_big)
{
    if (!co_scan_hex(arg + 2, a))
        er_usr(notation);
    if (*a > 0xFFFF)
        er_usr(too_big);
    const char *comma = std::strchr(arg, ',');
    if (!comma)
        return 1;
    *s = *a;
    if (!co_scan_hex(comma + 1, a))
        er_usr(notation);
    if (*a > 0xFFFF)
        er_usr(too_big);
    return 2;
}

// kadnor's own options; false for a letter it does not know.
bool own_option(co_run &r, kadnor_state &st, const char *arg)
{
    switch (arg[1]) {
    case 'i': {
        long m;
        if (!co_scan_decimal(arg + 2, &m))
            er_usr("-i option: illegal recordtype.\n");
        if (m != 8 && m != 16)
            er_usr("-i option: must be -i8 or -i16 (-i8 is default).\n");
        st.mode = int(m);
        break;
    }
    case 'c': {
        uint32_t s = 0, a = 0;
        int n = hex_pair(arg, &s, &a, "-c option: startaddress not in hex notation.\n",
                         "-c option: address can't be greater then $FFFF.\n");
        st.c_flag = true;
        st.instr = a;
        if (n == 2) {
            st.segm = s;
            st.mode = 16;
        }
        break;
    }
    case 'a': {
        uint32_t s = 0, a = 0;
        int n = hex_pair(arg, &s, &a, "-a option: startaddress not in hex notation.\n",
                         "-a option: address can't be greater then $FFFF.\n");
        st.offset = a;
        if (n == 2) {
            st.segmoff = s;
            st.mode = 16;
        }
        break;
    }
    case 'w':
        r.w_flag = true;
        r.overrule = true;
        break;
    case 'O':
        r.overrule = true;
        break;
    default:
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    co_run r;
    kadnor_state st;
    co_start(r, argc, argv, "8051 IHEX formatter", usage_text(),
             [&](const char *arg) { return own_option(r, st, arg); });

    kadnor_writer w{st};
    co_process(r, w, r.nsect);
    if (st.c_flag)
        write_start(r, st);
    co_line l = line_begin(r.out, ":00000001FF");
    line_end(r.out, l);
    co_close_output(r);
    return 0;
}
