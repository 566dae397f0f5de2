// tulvas.cpp - the S-record formatter: load file in, Motorola S-records out.
//
// An S0 header record (the input file's name as its text), data records of one
// type (S1, S2 or S3: 16-, 24- or 32-bit addresses) and the matching S9, S8 or
// S7 termination record with the start address. Addresses wider than the
// record type are cut to its width. The section walk is co_process (co_walk.h).
#include "co_error.h"
#include "co_input.h"
#include "co_text.h"
#include "co_walk.h"
#include "startup.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char *PROGRAM = "tulvas";
constexpr size_t MAX_DATA = 249;        // a record with 250 or more data bytes is refused
constexpr size_t MAX_TITLE = 252;       // S0 text bytes that fit the count byte

struct tulvas_state {
    int rectype = 1;            // 1, 2, 3: S1, S2, S3 data records
    bool sh_flag = false;       // no header record
    bool st_flag = false;       // no termination record
    uint32_t offset = 0;        // -a offset added to every data address
    bool c_flag = false;
    uint32_t instr = 0;         // termination record's address
};

std::string usage_text()
{
    const int w = int(std::strlen(PROGRAM));
    char buf[2048];
    std::snprintf(buf, sizeof buf,
        "Usage: %s [-l<count>] [-z] [-s<sect list>] [-n] [-nh]\n"
        "       %*s [-nt] [-c<address>] [-a<address>] [-r1] [-r2] [-r3]\n"
        "       %*s [-w] [-p<offset> [-e<hex>]] [infile] [[-o] outfile\n"
        "       %s -V\n"
        "       %s -?\n\n"
        "Explanation of options:\n"
        "          -l count    : Number of character pairs in output records\n"
        "          -z          : Do not output records with zeroes only\n"
        "          -s sectlist : Convert sections in <section list> only\n"
        "          -n          : Suppress header and termination records\n"
        "          -nh         : Suppress header records\n"
        "          -nt         : Suppress termination records\n"
        "          -c address  : Define the code start address\n"
        "          -a address  : Add offset to the address of data records\n"
        "          -r1         : Output Motorola S1 data records\n"
        "          -r2         : Output Motorola S2 data records\n"
        "          -r3         : Output Motorola S3 data records\n"
        "          -p offset   : Convert from specified offset in section\n"
        "          -e hex      : Convert specified number of bytes\n"
        "          -o          : Use named file for output\n"
        "          -w          : Select word address count instead of byte address count\n"
        "          -V          : Display version header\n"
        "          -?          : Display explanation of options\n\n"
        "       If the infile and outfile are not specified, stdin and stdout are used.\n"
        "       If only one filename is specified, stdout is used for output.\n",
        PROGRAM, w, "", w, "", PROGRAM, PROGRAM);
    return buf;
}

// ---- Records -------------------------------------------------------------------------------

// One S-record: type digit, count, address of `addr_bytes` bytes, data, checksum.
void write_srecord(co_run &r, char type, unsigned addr_bytes, uint32_t address, const uint8_t *data,
                   size_t n)
{
    const char prefix[] = {'S', type, '\0'};
    co_line l = line_begin(r.out, prefix);
    line_byte(l, unsigned(addr_bytes + n + 1));
    for (unsigned i = addr_bytes; i-- > 0;)
        line_byte(l, address >> (8 * i));
    line_bytes(l, data, n);
    line_byte(l, ~l.sum & 0xFF);
    line_end(r.out, l);
}

void write_header(co_run &r)
{
    const std::string &title = r.infile;
    size_t n = title.size() < MAX_TITLE ? title.size() : MAX_TITLE;
    write_srecord(r, '0', 2, 0, reinterpret_cast<const uint8_t *>(title.data()), n);
}

void write_termination(co_run &r, tulvas_state &st)
{
    write_srecord(r, char('0' + 10 - st.rectype), unsigned(st.rectype + 1), st.instr, nullptr, 0);
}

// The record writer of the section walk.
struct tulvas_writer {
    static constexpr const char *E_WITHOUT_P = "-e option must be used in combination with -p!\n";
    static constexpr const char *P_TOO_BIG = "-p flag: offset too big for section %d";
    tulvas_state &st;

    void begin_section(co_run &) {}

    uint32_t begin_piece(co_run &, uint32_t a) { return a + st.offset; }

    uint32_t record(co_run &r, const uint8_t *data, size_t n, uint32_t a, bool)
    {
        if (n > MAX_DATA)
            er_fatal("recordlength to large.\n");
        if (!(r.z_flag && co_all_zero(data, n)))
            write_srecord(r, char('0' + st.rectype), unsigned(st.rectype + 1), a, data, n);
        return a + uint32_t(r.w_flag ? r.linelength / 2 : r.linelength);
    }
};

// tulvas's own options; false for a letter it does not know.
bool own_option(co_run &r, tulvas_state &st, const char *arg)
{
    switch (arg[1]) {
    case 'n':
        switch (arg[2]) {
        case '\0': st.sh_flag = st.st_flag = true; break;
        case 'h': case 'H': st.sh_flag = true; break;
        case 't': case 'T': st.st_flag = true; break;
        default: er_usr("-n option: illegal parameter.\n");
        }
        break;
    case 'c':
        if (!co_scan_hex(arg + 2, &st.instr))
            er_usr("-c option: startaddress not in hex notation.\n");
        st.c_flag = true;
        break;
    case 'a':
        if (!co_scan_hex(arg + 2, &st.offset))
            er_usr("-a option: offsetaddress not in hex notation.\n");
        break;
    case 'r': {
        long t;
        if (!co_scan_decimal(arg + 2, &t))
            er_usr("-r option: illegal S-recordtype.\n");
        if (t < 1 || t > 3)
            er_usr("-r option, illegal S-recordtype.\n");
        st.rectype = int(t);
        break;
    }
    case 'w':
        r.w_flag = true;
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
    tulvas_state st;
    co_start(r, argc, argv, "8051 SREC formatter", usage_text(),
             [&](const char *arg) { return own_option(r, st, arg); });
    if (!st.c_flag)
        st.instr = r.sectptr.empty() ? 0 : r.sectptr[0].start;

    if (!st.sh_flag)
        write_header(r);
    tulvas_writer w{st};
    co_process(r, w, r.nsect);
    if (!st.st_flag)
        write_termination(r, st);
    co_close_output(r);
    return 0;
}
