// input.cpp - quelto's reader of the load file.
//
// Each concern has its own stream and remembers where it stands, so reads
// that follow one another never reposition: the section table, the symbol
// records, the range area, the names and the section contents. All offsets
// come from the header (64-bit arithmetic, so no header can make them wrap);
// a structure or name that runs past the end of the file is reported, never
// read as garbage.
#include "input.h"

#include <cstdio>

#include "environ.h"
#include "error.h"

namespace {

// A read stream that knows its position, so it seeks only when a read does
// not continue where the last one stopped.
struct Stream {
    std::FILE *file = nullptr;
    uint64_t pos = 0;
    bool known = false;
};

struct InputState {
    Stream sections, symbols, ranges, strings, contents;
    outhead header{};
    lf_areas areas{};
    unsigned section_count = 0;
    unsigned symbol_size = LF_SYMBOL_SIZE_NARROW;
    bool wide = false;
    unsigned next_section = 0;    // index of the section inp_section returns next
    bool ranges_started = false;  // the range head has been read
    unsigned ranges_left = 0;
    std::string name;             // the buffer inp_string returns
    lf_last_zero last_zero;       // where the file's last zero byte is, once looked for
};
InputState inp;

[[noreturn]] void unexpected_eof()
{
    err_fatal("unexpected end of file on input");
}

void seek_to(Stream &s, uint64_t pos)
{
    if (s.known && s.pos == pos)
        return;
    // Offsets beyond what the host can seek to cannot be inside the file.
    if (pos > static_cast<uint64_t>(INT64_MAX) || fseeko(s.file, static_cast<off_t>(pos), SEEK_SET) != 0)
        unexpected_eof();
    s.pos = pos;
    s.known = true;
}

void read_fields(Stream &s, const char *widths, uint32_t *fields)
{
    const long n = lf_width_bytes(widths);
    if (lf_read_fields(s.file, widths, fields) != lf_read_status::ok) {
        s.known = false;
        unexpected_eof();
    }
    s.pos += static_cast<uint64_t>(n);
}

void read_fields_at(Stream &s, uint64_t pos, const char *widths, uint32_t *fields)
{
    seek_to(s, pos);
    read_fields(s, widths, fields);
}

void open_stream(Stream &s, const char *path)
{
    s.file = std::fopen(path, "rb");
    if (!s.file)
        err_fatal("cannot open input file");
    s.pos = 0;
    s.known = true;
}

bool header_is_valid(const outhead &h)
{
    return (h.magic & LF_MAGIC_FORMAT_MASK) == LF_MAGIC_FORMAT &&
           (h.magic & 0xFF00 & ~LF_MAGIC_ALLOWED_FLAGS) == 0;
}

}  // namespace

void inp_init(const char *path)
{
    open_stream(inp.sections, path);
    open_stream(inp.symbols, path);
    open_stream(inp.ranges, path);
    open_stream(inp.strings, path);
    open_stream(inp.contents, path);

    uint32_t f[LF_MAX_FIELDS];
    read_fields_at(inp.sections, 0, LF_FMT_HEADER, f);
    outhead h = lf_header_from_fields(f, false, 0);
    if (!header_is_valid(h))
        err_fatal("input is not a valid a.out load-file");

    env_setnwaout(h.kind & LF_KIND_WIDE);
    env_setintel(h.magic & LF_MAGIC_RANGES);
    env_setbyteorder(h.flags & LF_FLAGS_BYTE_ORDER);
    env_settarget(h.kind >> LF_KIND_TARGET_SHIFT);

    inp.wide = (h.kind & LF_KIND_WIDE) != 0;
    unsigned header_size = LF_HEADER_SIZE_NARROW;
    if (inp.wide) {
        read_fields(inp.sections, LF_FMT_HEADER_EXTRA, f);
        h.extra = static_cast<uint16_t>(f[0]);
        header_size = LF_HEADER_SIZE_WIDE;
        inp.section_count = lf_wide_section_count(h);
        inp.symbol_size = LF_SYMBOL_SIZE_WIDE;
    } else {
        inp.section_count = h.nsect;
        inp.symbol_size = LF_SYMBOL_SIZE_NARROW;
    }
    inp.header = h;
    inp.areas = lf_compute_areas(h, header_size, inp.section_count, inp.symbol_size);
    inp.next_section = 0;
    inp.ranges_started = false;
    inp.last_zero = {};
    inp_restart_data();
}

void inp_close()
{
    for (Stream *s : {&inp.sections, &inp.symbols, &inp.ranges, &inp.strings, &inp.contents}) {
        if (s->file)
            std::fclose(s->file);
        s->file = nullptr;
    }
}

const outhead &inp_header() { return inp.header; }
unsigned inp_section_count() { return inp.section_count; }
unsigned inp_symbol_count() { return inp.header.nname; }

int inp_section(outsect &rec, std::string &name)
{
    if (inp.next_section >= inp.section_count) {
        inp.next_section = 0;
        return 0;
    }
    const unsigned i = inp.next_section++;
    uint32_t f[LF_MAX_FIELDS];
    read_fields_at(inp.sections, inp.areas.sections + uint64_t(i) * LF_SECTION_SIZE,
                   LF_FMT_SECTION, f);
    rec = lf_section_from_fields(f);

    const long sym = long(inp_symbol_count()) - long(inp.section_count) + long(i);
    outname s{};
    if (inp_symbol(s, sym))
        name = inp_string(s.name);
    else
        name = "sect_" + std::to_string(i);
    return 1;
}

int inp_symbol(outname &rec, long index)
{
    if (index < 0 || index >= long(inp_symbol_count()))
        return 0;
    uint32_t f[LF_MAX_FIELDS];
    read_fields_at(inp.symbols, inp.areas.symbols + uint64_t(index) * inp.symbol_size,
                   inp.wide ? LF_FMT_SYMBOL_WIDE : LF_FMT_SYMBOL_NARROW, f);
    rec = lf_symbol_from_fields(f, inp.wide);
    return 1;
}

const char *inp_string(uint32_t offset)
{
    inp.name.clear();
    if (offset == 0)
        return inp.name.c_str();
    Stream &s = inp.strings;
    seek_to(s, offset);
    for (;;) {
        const int c = std::fgetc(s.file);
        if (c == EOF) {
            s.known = false;
            unexpected_eof();
        }
        s.pos++;
        if (c == 0)
            break;
        if (inp.name.size() == INP_NAME_MAX) {
            // The rest of a long name is cut; all that matters is that it ends
            // before the file does, which the file's last zero byte tells without
            // reading it (many symbols may name one huge text).
            s.known = false;
            if (!lf_zero_at_or_after(inp.last_zero, s.file, s.pos))
                unexpected_eof();
            break;
        }
        inp.name.push_back(static_cast<char>(c));
    }
    return inp.name.c_str();
}

void inp_data(uint8_t *buffer, size_t n)
{
    Stream &s = inp.contents;
    seek_to(s, s.pos);
    if (std::fread(buffer, 1, n, s.file) != n) {
        s.known = false;
        unexpected_eof();
    }
    s.pos += n;
}

void inp_restart_data()
{
    inp.contents.known = false;
    inp.contents.pos = inp.areas.contents;
}

std::string inp_stripsuffix(const char *path)
{
    std::string p(path);
    const size_t dot = p.rfind('.');
    if (dot != std::string::npos)
        p.erase(dot);
    return p;
}

int inp_getrange(uint32_t &start, uint32_t &length)
{
    if (!env_state.intel)
        return 1;
    uint32_t f[LF_MAX_FIELDS];
    if (!inp.ranges_started) {
        read_fields_at(inp.ranges, inp.areas.ranges, LF_FMT_RANGE_HEAD, f);
        inp.ranges_left = lf_range_head_from_fields(f).count;
        inp.ranges_started = true;
    }
    if (inp.ranges_left == 0)
        return 0;
    read_fields(inp.ranges, inp.wide ? LF_FMT_RANGE_WIDE : LF_FMT_RANGE_NARROW, f);
    const range_record r = lf_range_from_fields(f, inp.wide);
    inp.ranges_left--;
    start = r.start;
    length = r.end - r.start;
    return 1;
}

void inp_restart_ranges()
{
    inp.ranges_started = false;
    inp.ranges_left = 0;
}
