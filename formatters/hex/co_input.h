// co_input.h - the load-file reader and the shared run state of the hex formatters.
//
// kadnor (Intel hex) and tulvas (S-records) read the load file the same way:
// the header (hd_head), the section table (hd_sectrecs), then the stored
// contents strictly in order from the end of the section table, passing over
// what is not converted by seeking forward. The range area, when the file has
// one, is loaded in full on the first hd_getrange call and handed out record
// by record. Both programs also share the options that select and place bytes
// (-l, -z, -s, -p, -e, -o and the file names); their parsers live here too.
#pragma once

#include "co_error.h"
#include "co_text.h"
#include "loadfile.h"
#include "startup.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct co_range {
    uint32_t start, end;
    unsigned sect;          // section code: section k has code k + 2
};

// Everything one run knows: settings from the command line, the streams, and
// what was read from the load file.
struct co_run {
    // command line
    long linelength = 32;            // data bytes per record
    bool z_flag = false;             // leave out all-zero data records
    bool s_flag = false;             // -s given
    std::vector<long> sectnum;       // -s list, sorted
    bool p_flag = false;             // -p offset pending
    uint32_t sectoff = 0;
    bool e_flag = false;             // -e in force
    uint32_t sectlen = 0;            // bytes -e still allows
    bool w_flag = false;             // word addressing
    bool overrule = false;           // no segment:offset translation (kadnor -w, -O)
    bool have_infile = false, have_outfile = false;
    std::string infile = "stdin", outfile = "stdout";
    std::FILE *f_inp = nullptr;
    co_output out;                   // the output stream and the text not yet written to it

    // load file
    outhead head{};
    bool nw_aout = false;            // wide layout (kind bit 0x02 or target 6)
    unsigned target = 0;             // high byte of kind
    unsigned nsect = 0;              // section count
    std::vector<outsect> sectptr;    // section table
    uint64_t in_size = 0;            // size of the input file, for seeks
    uint64_t in_base = 0;            // where the load file starts in it
    bool ranges_loaded = false;
    std::vector<co_range> ranges;
    size_t range_cursor = 0;
};

// ---- Command line ----------------------------------------------------------------------
// Number scanners that take what "%d" and "%x" would: blanks, a sign, digits (and for hex
// an optional 0x); the rest of the text is left. They return false when no digit is found.
bool co_scan_decimal(const char *text, long *value);
bool co_scan_hex(const char *text, uint32_t *value);

// Handles an option both programs share (-l, -z, -s, -p, -e, -o). `i` may advance (-o takes
// the next argument). Returns false when the option is not one of them.
bool co_common_option(co_run &r, int argc, char **argv, int &i);
// A non-option argument: the input name, then the output name.
void co_file_name(co_run &r, const char *arg);
// The whole command line: file names, the shared options, then `own_option(arg)` for the
// program's own; an option nobody takes is the usage error "illegal option: %s\n".
template <class F>
void co_command_line(co_run &r, int argc, char **argv, F own_option);
// The -s list from the text after "-s"; sorts it and rejects duplicates.
void co_section_list(co_run &r, const char *text);
void hd_scansects(std::vector<long> &list);

// ---- Reading ------------------------------------------------------------------------------
// Opens input ("rb") and output (text), reads header and section table, applies target 5,
// and checks the -s list against the section count.
void co_open_and_read(co_run &r);

void hd_getofmt(co_run &r, const char *widths, uint32_t *fields);
void hd_head(co_run &r);
void hd_sectrecs(co_run &r, unsigned count);

// True when the file's sections are cut by range records (range flag, or target 6).
bool hd_has_ranges(const co_run &r);
// Next range record of section `section` (0-based); false when none is left.
bool hd_getrange(co_run &r, unsigned section, uint32_t *address, uint32_t *length);

// Moves the input forward by n bytes; false when the file does not hold them.
bool hd_skip(co_run &r, uint64_t n);
// Reads n bytes of contents; false on a short read.
bool hd_read(co_run &r, uint8_t *buf, size_t n);

// Writes out the buffered text and closes the output; a failed write is fatal.
void co_close_output(co_run &r);

[[noreturn]] void co_illegal_option(const char *arg);

template <class F>
void co_command_line(co_run &r, int argc, char **argv, F own_option)
{
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (arg[0] != '-')
            co_file_name(r, arg);
        else if (!co_common_option(r, argc, argv, i) && !own_option(arg))
            co_illegal_option(arg);
    }
}

// A run up to the section walk: the start-up step (banner, -V, -?), the command line,
// then the input and output opened and the header and section table read.
template <class F>
void co_start(co_run &r, int argc, char **argv, const char *title, const std::string &usage,
              F own_option)
{
    co_err.usage = usage;
    startup_step(argc, argv, {title, co_err.usage.c_str(), 0, "Fatal: can't write \"stdout\".\n"});
    co_command_line(r, argc, argv, own_option);
    co_open_and_read(r);
}
