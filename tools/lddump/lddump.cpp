// lddump.cpp - prints a load file as an ldgen description.
//
//   lddump FILE
//
// The description accounts for every byte of the file, so ldgen gives the same file back: the
// header's words, each section record with its stored bytes, the relocation records, every symbol
// record with all its fields, the string area, the range area and whatever follows it. Fields
// that ldgen would compute itself are written only where the file holds something else. Comments
// say what the records mean (kinds by name, sections by name, operands by their use).
//
// The file is read in file order through one buffered stream, a section's bytes a block at a
// time, so a large file needs little memory; names looked up by offset come through a second
// stream. A file too short for the areas its header announces, or one without the load file's
// format number, gets "lddump: FILE: message" and status 1 before anything is printed.
#include "loadfile.h"
#include "toolcli.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const tool_cli g_cli = {
    "lddump",
    "usage: lddump FILE\n"
    "       lddump --help | --version\n",
    "Prints the load file FILE as a description in ldgen's language, on standard output:\n"
    "\"lddump a.out > a.desc && ldgen a.desc b.out\" writes a b.out identical to a.out.\n"
    "See lddump(1) and ldgen(1).\n",
};

// ---- Input ---------------------------------------------------------------------------------

// The file read front to back through a block buffer, one area (or section) at a time: `left`
// is what is still to come of the current area, so a look ahead never crosses into the next.
struct Input {
    const char *path;
    std::FILE *f;
    uint8_t buf[1 << 16];
    size_t lo = 0, hi = 0;        // unread bytes: buf[lo, hi)
    uint64_t left = 0;            // bytes of the current area not yet in buf
};

[[noreturn]] void die(const char *path, const char *what)
{
    tool_error(g_cli, path, "%s", what);
    std::exit(1);
}

void begin_area(Input &in, uint64_t size)
{
    in.lo = in.hi = 0;
    in.left = size;
}

// At least n bytes of the area ready at buf + lo, or all that is left of it; returns how many.
size_t want(Input &in, size_t n)
{
    if (in.hi - in.lo >= n || in.left == 0)
        return in.hi - in.lo;
    std::memmove(in.buf, in.buf + in.lo, in.hi - in.lo);
    in.hi -= in.lo;
    in.lo = 0;
    size_t room = std::min<uint64_t>(sizeof in.buf - in.hi, in.left);
    size_t got = std::fread(in.buf + in.hi, 1, room, in.f);
    if (got != room)
        die(in.path, std::ferror(in.f) ? "cannot read the file" : "the file became shorter while it was read");
    in.hi += got;
    in.left -= got;
    return in.hi - in.lo;
}

void take(Input &in, uint8_t *dst, size_t n)
{
    if (want(in, n) < n)
        die(in.path, "internal error: read past an area");
    std::memcpy(dst, in.buf + in.lo, n);
    in.lo += n;
}

// One structure of the given field widths from the current area.
void take_fields(Input &in, const char *widths, uint32_t *fields)
{
    uint8_t b[4 * LF_MAX_FIELDS];
    take(in, b, size_t(lf_width_bytes(widths)));
    lf_decode_fields(b, widths, fields);
}

// ---- Text ----------------------------------------------------------------------------------

std::string hex(uint64_t v)
{
    char b[24];
    std::snprintf(b, sizeof b, "0x%llX", (unsigned long long)v);
    return b;
}

// A 16-bit word in four hex digits.
std::string hex4(unsigned v)
{
    char b[8];
    std::snprintf(b, sizeof b, "0x%04X", v & 0xFFFF);
    return b;
}

// A string in ldgen's quotes (ldgen reads the \xHH escapes).
std::string quoted(const std::string &s) { return tool_quoted(s, true); }

// A statement and its comment, the comment in a column where the statement leaves room.
void line(const std::string &stmt, const std::string &comment = std::string())
{
    std::fputs(stmt.c_str(), stdout);
    if (!comment.empty()) {
        for (size_t n = stmt.size(); n < 40; ++n)
            std::fputc(' ', stdout);
        std::fputs("  # ", stdout);
        std::fputs(comment.c_str(), stdout);
    }
    std::fputc('\n', stdout);
}

// ---- The file as its header lays it out ---------------------------------------------------

struct Layout {
    outhead h;
    bool wide;
    unsigned header_size, symbol_size, range_size;
    unsigned nsect;
    lf_areas areas;
    bool range_area;              // a range head and records follow the strings
    range_head rh;
    uint64_t nranges;             // range records present
    unsigned nrelo;               // relocation records the file holds
    uint64_t strings_size;        // bytes of the string area the file holds
    uint64_t trailing;            // bytes after all of it
    uint64_t size;                // of the file
};

struct Dump {
    Input in;
    std::FILE *peek;              // names and section names, by offset
    Layout lay;
    std::vector<outsect> sections;
    std::vector<uint64_t> stored; // bytes of the contents area each section takes
    std::vector<outname> symbols;
};

// The name at a file offset, at most `max` characters, for comments.
std::string name_at(Dump &d, uint64_t off, size_t max = 40)
{
    std::string s;
    if (off == 0 || off >= d.lay.size || std::fseek(d.peek, long(off), SEEK_SET) != 0)
        return s;
    int c;
    while (s.size() < max && (c = std::getc(d.peek)) != EOF && c != 0)
        s += char(c);
    return s;
}

// The name of section k: that of symbol record (symbol count - section count + k), if any.
std::string section_name(Dump &d, unsigned k)
{
    long idx = long(d.lay.h.nname) - long(d.lay.nsect) + long(k);
    if (idx < 0)
        return std::string();
    uint8_t b[4];
    uint64_t at = d.lay.areas.symbols + uint64_t(idx) * d.lay.symbol_size;
    if (std::fseek(d.peek, long(at), SEEK_SET) != 0 || std::fread(b, 1, 4, d.peek) != 4)
        return std::string();
    return name_at(d, b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24);
}

// Whether a section code names one of the file's section records.
bool is_section(const Dump &d, unsigned code)
{
    return code >= LF_SECT_FIRST && code - LF_SECT_FIRST < d.lay.nsect;
}

// A section code as ldgen writes it: undef, abs, sK for an existing section, else a number.
std::string sect_text(const Dump &d, unsigned code)
{
    if (code == LF_SECT_UNDEFINED)
        return "undef";
    if (code == LF_SECT_ABSOLUTE)
        return "abs";
    if (is_section(d, code))
        return "s" + std::to_string(code - LF_SECT_FIRST);
    return std::to_string(code);
}

// Reads and checks the header and settles where every area lies; refuses a file too short for
// them.
void read_layout(Dump &d)
{
    Layout &l = d.lay;
    Input &in = d.in;
    if (l.size < LF_HEADER_SIZE_NARROW)
        die(in.path, "too short for a load file header");
    uint32_t f[LF_MAX_FIELDS];
    begin_area(in, LF_HEADER_SIZE_NARROW);
    take_fields(in, LF_FMT_HEADER, f);
    l.h = lf_header_from_fields(f, false, 0);
    unsigned format = l.h.magic & LF_MAGIC_FORMAT_MASK;
    if (format != LF_MAGIC_FORMAT && format != LF_MAGIC_FORMAT_ALT) {
        tool_error(g_cli, in.path, "not a load file (magic %s)", hex(l.h.magic).c_str());
        std::exit(1);
    }
    l.wide = (l.h.kind & LF_KIND_WIDE) != 0;
    l.header_size = l.wide ? LF_HEADER_SIZE_WIDE : LF_HEADER_SIZE_NARROW;
    l.symbol_size = l.wide ? LF_SYMBOL_SIZE_WIDE : LF_SYMBOL_SIZE_NARROW;
    l.range_size = l.wide ? LF_RANGE_SIZE_WIDE : LF_RANGE_SIZE_NARROW;
    if (l.wide) {
        if (l.size < LF_HEADER_SIZE_WIDE)
            die(in.path, "too short for the wide layout's header");
        begin_area(in, LF_HEADER_SIZE_WIDE - LF_HEADER_SIZE_NARROW);
        take_fields(in, LF_FMT_HEADER_EXTRA, f);
        l.h.extra = uint16_t(f[0]);
    }
    l.nsect = l.wide ? lf_wide_section_count(l.h) : l.h.nsect;
    l.areas = lf_compute_areas(l.h, l.header_size, l.nsect, l.symbol_size);

    // Nothing reads the relocation records: a file whose last area they are may end inside
    // them, and is given back as far as it goes.
    l.nrelo = l.h.nrelo;
    if (l.h.nname == 0 && l.h.nstrings == 0 && l.areas.relocs <= l.size && l.size < l.areas.symbols) {
        l.nrelo = unsigned((l.size - l.areas.relocs) / LF_RELOC_SIZE);
        l.areas.symbols = l.areas.strings = l.areas.ranges = l.areas.relocs + uint64_t(l.nrelo) * LF_RELOC_SIZE;
    }

    const struct {
        const char *what;
        uint64_t end;
    } areas[] = {{"section records", l.areas.contents},  {"section contents", l.areas.relocs},
                 {"relocation records", l.areas.symbols}, {"symbol records", l.areas.strings}};
    for (const auto &a : areas) {
        if (a.end > l.size) {
            char msg[160];
            std::snprintf(msg, sizeof msg, "the file ends inside its %s: it has %llu bytes, they end at byte %llu",
                          a.what, (unsigned long long)l.size, (unsigned long long)a.end);
            die(in.path, msg);
        }
    }

    // A file may end inside its string area when no name reaches the end (the formatters read
    // only the names): the area is then what the file holds.
    l.strings_size = std::min<uint64_t>(l.h.nstrings, l.size - l.areas.strings);
    if (l.strings_size < l.h.nstrings)
        l.areas.ranges = l.size;

    // A range area where the header's range flag (or target 6, whose readers take one) says so
    // and its head is there; records as many as the head counts and the file holds.
    uint64_t rest = l.size - l.areas.ranges;
    unsigned target = l.h.kind >> LF_KIND_TARGET_SHIFT;
    l.range_area = ((l.h.magic & LF_MAGIC_RANGES) || target == LF_TARGET_80166) && rest >= LF_RANGE_HEAD_SIZE;
    l.nranges = 0;
    l.rh = range_head{0, 0, 0, 0};
    if (l.range_area) {
        uint32_t f[LF_MAX_FIELDS];
        if (std::fseek(d.peek, long(l.areas.ranges), SEEK_SET) != 0 || lf_read_fields(d.peek, LF_FMT_RANGE_HEAD, f) != lf_read_status::ok)
            die(in.path, "cannot read the range head");
        rest -= LF_RANGE_HEAD_SIZE;
        l.nranges = std::min<uint64_t>(rest / l.range_size, lf_range_head_from_fields(f).count);
        rest -= l.nranges * l.range_size;
    }
    l.trailing = rest;
}

// ---- Header --------------------------------------------------------------------------------

const char *target_name(unsigned t)
{
    switch (t) {
    case LF_TARGET_8051: return "8051";
    case LF_TARGET_8096: return "8096";
    case LF_TARGET_68000: return "68000";
    case LF_TARGET_Z80: return "Z80";
    case LF_TARGET_WORD: return "word-addressed target";
    case LF_TARGET_80166: return "80166";
    default: return "unknown target";
    }
}

void print_header(Dump &d)
{
    const Layout &l = d.lay;
    const outhead &h = l.h;
    auto count = [](unsigned n, const char *what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); };
    std::printf("# %s: %llu bytes, %s layout; %s, %s, %s\n", d.in.path, (unsigned long long)l.size,
                l.wide ? "wide" : "narrow", count(l.nsect, "section").c_str(),
                count(h.nrelo, "relocation record").c_str(), count(h.nname, "symbol record").c_str());
    std::string m = "format " + std::to_string(h.magic & LF_MAGIC_FORMAT_MASK);
    if (h.magic & LF_MAGIC_RANGES)
        m += ", range flag (range area; external bit 0x40)";
    if (h.magic & LF_MAGIC_FLAG_02)
        m += ", flag 0x0200";
    if (h.magic & ~(LF_MAGIC_FORMAT_MASK | LF_MAGIC_ALLOWED_FLAGS))
        m += ", flag bits no formatter accepts";
    line("magic " + hex4(h.magic), m);
    line(l.wide ? "layout wide" : "layout narrow",
         l.wide ? "22-byte header, 14-byte symbol and range records" : "20-byte header, 12-byte symbol and range records");
    unsigned target = h.kind >> LF_KIND_TARGET_SHIFT;
    if (h.kind == ((target << LF_KIND_TARGET_SHIFT) | (l.wide ? LF_KIND_WIDE : 0)))
        line("target " + std::to_string(target), target_name(target));
    else
        line("kind " + hex4(h.kind), std::string("target ") + std::to_string(target) + ", " + target_name(target) +
                                        "; layout flags " + hex(h.kind & 0xFF));
    std::string fl = (h.flags & LF_FLAGS_BYTE_ORDER) ? "most significant byte first" : "least significant byte first";
    if (h.flags & LF_FLAGS_SEGMENTED)
        fl += ", segment:offset addresses";
    line("flags " + hex4(h.flags), fl);
    if (!l.wide && h.byte7)
        line("header byte7=" + hex(h.byte7), "byte 7, not interpreted in the narrow layout");
    if (l.wide && h.extra)
        line("header extra=" + hex(h.extra), "the wide header's last word, not interpreted");
    if (l.nrelo < h.nrelo)
        line("header nrelo=" + std::to_string(h.nrelo),
             "the file ends after " + std::to_string(l.nrelo) + " of these relocation records");
    if (l.strings_size < h.nstrings)
        line("header nstrings=" + hex(h.nstrings),
             "the file ends " + std::to_string(l.strings_size) + " bytes into this string area");
    if (l.nsect == 0 && h.ncontents)
        line("header ncontents=" + hex(h.ncontents), "contents without a section record");
}

// ---- Section contents ----------------------------------------------------------------------

// A run the bytes follow from here: a repeated pattern of `period` bytes, or a ramp.
struct Run {
    enum { none, repeat, ramp } kind = none;
    uint8_t pat[8];
    unsigned period = 0;
};

constexpr size_t MIN_RUN = 16;        // a fill or ramp at least this long gets its own line
constexpr size_t MIN_PATTERN = 32;    // a repeated pattern at least this long
constexpr size_t LINE_BYTES = 16;

// What starts at p (n bytes available, at least MIN_PATTERN when the section has them).
Run run_at(const uint8_t *p, size_t n)
{
    Run r;
    if (n >= MIN_RUN) {
        size_t k = 1;
        while (k < MIN_RUN && p[k] == p[0])
            ++k;
        if (k == MIN_RUN) {
            r.kind = Run::repeat;
            r.period = 1;
            r.pat[0] = p[0];
            return r;
        }
        k = 1;
        while (k < MIN_RUN && p[k] == uint8_t(p[k - 1] + 1))
            ++k;
        if (k == MIN_RUN) {
            r.kind = Run::ramp;
            r.pat[0] = p[0];
            return r;
        }
    }
    if (n < MIN_PATTERN)
        return r;
    for (unsigned period = 2; period <= sizeof r.pat; ++period) {
        size_t k = period;
        while (k < MIN_PATTERN && p[k] == p[k - period])
            ++k;
        if (k == MIN_PATTERN) {
            r.kind = Run::repeat;
            r.period = period;
            std::memcpy(r.pat, p, period);
            return r;
        }
    }
    return r;
}

// Consumes the run's bytes, as many as follow it; returns how many.
uint64_t take_run(Input &in, const Run &r)
{
    uint64_t count = 0;
    for (;;) {
        size_t n = want(in, 1);
        if (n == 0)
            return count;
        const uint8_t *p = in.buf + in.lo;
        size_t k = 0;
        if (r.kind == Run::ramp) {
            while (k < n && p[k] == uint8_t(r.pat[0] + count + k))
                ++k;
        } else {
            while (k < n && p[k] == r.pat[(count + k) % r.period])
                ++k;
        }
        in.lo += k;
        count += k;
        if (k < n)
            return count;
    }
}

std::string hex_bytes(const uint8_t *p, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        if (i)
            s += ' ';
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

// The stored bytes of one area as data, fill, ramp and pattern lines; `where` gives the comment's
// place of a line's first byte, `prefix` leads each line ("data", or an insert edit).
void print_bytes(Input &in, uint64_t count, uint64_t base, bool addresses, const std::string &edit_at)
{
    begin_area(in, count);
    uint64_t off = 0;
    auto place = [&](uint64_t o) { return addresses ? hex(base + o) : "+" + hex(o); };
    for (;;) {
        size_t n = want(in, MIN_PATTERN + LINE_BYTES);
        if (n == 0)
            return;
        const uint8_t *p = in.buf + in.lo;
        Run r = edit_at.empty() ? run_at(p, n) : Run();
        if (r.kind != Run::none) {
            uint64_t len = take_run(in, r);
            std::string s = r.kind == Run::ramp ? "ramp " + hex(len) + " " + hex(r.pat[0])
                            : r.period == 1   ? "fill " + hex(len) + " " + hex(r.pat[0])
                                              : "pattern " + hex(len) + " " + hex_bytes(r.pat, r.period);
            line(s, place(off) + ".." + place(off + len - 1));
            off += len;
            continue;
        }
        size_t k = 1;
        while (k < std::min(n, LINE_BYTES) && (!edit_at.empty() || run_at(p + k, n - k).kind == Run::none))
            ++k;
        line((edit_at.empty() ? "data " : "insert " + edit_at + hex(off) + " ") + hex_bytes(p, k), place(off));
        in.lo += k;
        off += k;
    }
}

// Splits the contents area over the sections in order: each takes its file size while the area
// lasts, the last one whatever is left over.
void share_contents(Dump &d)
{
    uint64_t left = d.lay.h.ncontents;
    d.stored.assign(d.sections.size(), 0);
    for (size_t k = 0; k < d.sections.size(); ++k) {
        d.stored[k] = std::min<uint64_t>(d.sections[k].flen, left);
        left -= d.stored[k];
    }
    if (!d.sections.empty())
        d.stored.back() += left;
}

void print_sections(Dump &d)
{
    const Layout &l = d.lay;
    begin_area(d.in, uint64_t(l.nsect) * LF_SECTION_SIZE);
    d.sections.resize(l.nsect);
    uint32_t f[LF_MAX_FIELDS];
    for (outsect &s : d.sections) {
        take_fields(d.in, LF_FMT_SECTION, f);
        s = lf_section_from_fields(f);
    }
    share_contents(d);
    uint64_t at = l.areas.contents;
    for (unsigned k = 0; k < l.nsect; ++k) {
        const outsect &s = d.sections[k];
        std::string name = section_name(d, k);
        std::printf("\n");
        std::string stmt = "section " + hex(s.start) + " size=" + hex(s.size);
        if (s.foff != at)
            stmt += " offset=" + hex(s.foff);
        if (s.flen != d.stored[k])
            stmt += " filesize=" + hex(s.flen);
        if (s.align != 1)
            stmt += " align=" + hex(s.align);
        std::string c = "section " + std::to_string(k) + " (code " + std::to_string(k + LF_SECT_FIRST) + ")";
        if (!name.empty())
            c += " " + quoted(name);
        c += ": " + std::to_string(s.flen) + (s.flen == 1 ? " byte" : " bytes") + " stored at " + hex(s.foff);
        if (s.foff != at || s.flen != d.stored[k])
            c += "; the contents area holds " + std::to_string(d.stored[k]) + " at " + hex(at);
        line(stmt, c);
        print_bytes(d.in, d.stored[k], s.start, !l.range_area, std::string());
        at += d.stored[k];
    }
    if (l.nsect == 0 && l.h.ncontents) {
        std::printf("\n");
        print_bytes(d.in, l.h.ncontents, 0, false, "@contents+");
    }
}

// ---- Relocation records --------------------------------------------------------------------

void print_relocs(Dump &d)
{
    unsigned n = d.lay.nrelo;
    if (n == 0)
        return;
    begin_area(d.in, uint64_t(n) * LF_RELOC_SIZE);
    std::vector<uint8_t> all(size_t(n) * LF_RELOC_SIZE);
    take(d.in, all.data(), all.size());
    unsigned zeros = 0;
    const uint8_t *rec = all.data();
    while (zeros < n && std::all_of(rec + zeros * LF_RELOC_SIZE, rec + (zeros + 1) * LF_RELOC_SIZE,
                                    [](uint8_t b) { return b == 0; }))
        ++zeros;
    std::printf("\n");
    if (zeros)
        line("relocs " + std::to_string(zeros), "relocation records of zeros (not read by the formatters)");
    for (unsigned k = zeros; k < n; ++k)
        line("reloc " + hex_bytes(rec + k * LF_RELOC_SIZE, LF_RELOC_SIZE), "relocation record " + std::to_string(k));
}

// ---- Symbol records and the string area ------------------------------------------------------

// What a kind's record is and what its operands hold. Styles: 'x' hex, 'd' decimal, 's' signed
// 16-bit decimal (low half), 'r' type number (low half), 'h' decimal high half.
struct KindText {
    uint8_t kind;
    const char *what;
    const char *desc_label;
    char desc_style;
    const char *value_label;
    char value_style;
};

const KindText kind_texts[] = {
    {LF_REC_LINE, "line number", "line", 'd', "address", 'x'},
    {LF_REC_MODULE, "module start", nullptr, 0, nullptr, 0},
    {LF_REC_ARRAY, "array type", "type", 'd', "element type", 'r'},
    {LF_REC_AUTO, "automatic variable", "type", 'd', "stack offset", 's'},
    {LF_REC_BITFIELD, "bit-field type", "type", 'd', "width in bits", 'h'},
    {LF_REC_PROC_ATTR, "procedure attributes", "flags", 'x', nullptr, 0},
    {LF_REC_BLOCK, "block start", nullptr, 0, "address", 'x'},
    {LF_REC_MEMBER_0A, "member-list entry", nullptr, 0, nullptr, 0},
    {LF_REC_VAR_0C, "variable", "type", 'd', "address", 'x'},
    {LF_REC_TYPEDEF, "type definition", "type", 'd', "of type", 'r'},
    {LF_REC_ENUM, "enumeration type", "type", 'd', nullptr, 0},
    {LF_REC_BLOCK_END, "block end", nullptr, 0, "address", 'x'},
    {LF_REC_PROC_END, "procedure end", nullptr, 0, "address", 'x'},
    {LF_REC_STRUCT_END, "end of a struct or member group", nullptr, 0, "size in bits", 'd'},
    {LF_REC_MEMBER_13, "member-list entry", nullptr, 0, nullptr, 0},
    {LF_REC_MEMBER_14, "member-list entry", nullptr, 0, nullptr, 0},
    {LF_REC_GLOBAL, "global variable", "type", 'd', "address", 'x'},
    {LF_REC_MEMBER, "struct or union member", "type", 'd', "offset in bits", 'd'},
    {LF_REC_STATIC, "static variable of a procedure", "type", 'd', "address", 'x'},
    {LF_REC_TYPE_F, "type (letter f)", "type", 'd', "of type", 'r'},
    {LF_REC_UNION_END, "union end", nullptr, 0, "size in bits", 'd'},
    {LF_REC_LABEL, "label", "public", 'd', "address", 'x'},
    {LF_REC_INCLUDE, "included source file", nullptr, 0, nullptr, 0},
    {LF_REC_LOWER_BOUND, "lower bound", nullptr, 0, "bound", 'd'},
    {LF_REC_LOCAL_STATIC, "local static variable", "type", 'd', "address", 'x'},
    {LF_REC_ENUM_MEMBER, "enumeration member", nullptr, 0, "value", 'd'},
    {LF_REC_PARAM, "parameter or automatic variable", "type", 'd', "stack offset", 's'},
    {LF_REC_PARAM_TYPE, "parameter type", "type", 'd', nullptr, 0},
    {LF_REC_PROC, "procedure start", "result type", 'd', "address", 'x'},
    {LF_REC_POINTER, "pointer type", "type", 'd', "to type", 'r'},
    {LF_REC_STRUCT, "struct start", "type", 'd', nullptr, 0},
    {LF_REC_MEMBER_2B, "struct or union member", "type", 'd', "offset in bits", 'd'},
    {LF_REC_TYPE_S, "type (letter s)", "type", 'd', "of type", 'r'},
    {LF_REC_BASIC, "basic type", "type", 'd', "size in bits", 'h'},
    {LF_REC_SUBRANGE, "subrange or bounds start", "type", 'd', "of type", 'r'},
    {LF_REC_UPPER_BOUND, "upper bound", nullptr, 0, "bound", 'd'},
    {LF_REC_VAR_35, "variable", "type", 'd', "address", 'x'},
    {LF_REC_VAR_36, "variable", "type", 'd', "address", 'x'},
    {LF_REC_PROC_TYPE, "procedure type", "type", 'd', "result type", 'r'},
    {LF_REC_EXTERNAL, "external object", "type", 'd', "address", 'x'},
    {LF_REC_UNION, "union start", "type", 'd', nullptr, 0},
    {LF_REC_VAR_3C, "variable", "type", 'd', "address", 'x'},
    {LF_REC_VAR_3D, "variable", "type", 'd', "address", 'x'},
    {LF_REC_REGISTER_LOCAL, "local held in a register", "register", 'd', "stack offset", 's'},
    {LF_REC_TYPE_F_42, "type (letter f)", "type", 'd', "of type", 'r'},
    {LF_REC_ARRAY_A, "array type (letter A)", "type", 'd', "element type", 'r'},
    {LF_REC_MEMBER_GROUP, "member group", nullptr, 0, nullptr, 0},
    {LF_REC_TYPE_S_45, "type (letter s)", "type", 'd', "of type", 'r'},
    {LF_REC_DEBUG_HEADER, "module debug header: source file", nullptr, 0, "pointer size in bits", 'd'},
    {LF_REC_LANGUAGE, "language of the module", nullptr, 0, "language", 'd'},
    {LF_REC_REGISTER, "register definition", "register", 'd', nullptr, 0},
    {LF_REC_INCLUDE_END, "end of an included source file", nullptr, 0, nullptr, 0},
    {LF_REC_LOCAL_STATIC_59, "local static variable", "type", 'd', "address", 'x'},
    {LF_REC_MEMSPACE_VALUE, "memory-space variable (first of two)", "extra value", 'x', "address", 'x'},
    {LF_REC_MEMSPACE_NAME, "memory-space variable (second of two)", nullptr, 0, "memory space", 'd'},
    {LF_REC_MODSECT_START, "module section start", "section type", 'd', "address", 'x'},
    {LF_REC_MODSECT_END, "module section end", "memory type", 'd', "address", 'x'},
    {LF_REC_MEMSPACE, "memory-space prefix", nullptr, 0, "memory space", 'd'},
    {LF_REC_FRAME, "procedure frame", "frame size", 'd', "halves", 'x'},
    {LF_REC_STACK_ADJ_60, "stack adjustment", "adjustment", 'd', "address", 'x'},
    {LF_REC_STACK_ADJ_61, "stack adjustment", "adjustment", 'd', "address", 'x'},
};

const KindText *kind_text(unsigned kind)
{
    for (const KindText &k : kind_texts)
        if (k.kind == kind)
            return &k;
    return nullptr;
}

std::string operand(const char *label, char style, uint32_t v)
{
    std::string s = std::string(", ") + label + " ";
    switch (style) {
    case 'd': return s + std::to_string(v);
    case 's': return s + std::to_string(int16_t(v & 0xFFFF));
    case 'r': return s + std::to_string(v & 0xFFFF);
    case 'h': return s + std::to_string(v >> 16);
    default: return s + hex(v);
    }
}

// The comment of a symbol record: what it is, its operands by their use, its section.
std::string symbol_comment(const Dump &d, size_t index, const outname &s, unsigned kind, bool ext,
                           const std::string &shown_name)
{
    std::string c;
    if (kind == LF_REC_SYMBOL) {
        c = ext ? "public symbol" : "local symbol";
        c += operand("address", 'x', s.value);
    } else if (kind == LF_REC_SECTION) {
        long k = long(index) - (long(d.lay.h.nname) - long(d.lay.nsect));
        c = k >= 0 ? "section symbol of section " + std::to_string(k) : "section symbol";
        if ((s.desc >> 8) == (LF_SECTSYM_CODE >> 8))
            c += ", code section";
    } else if (const KindText *t = kind_text(kind)) {
        c = t->what;
        if (t->desc_label)
            c += operand(t->desc_label, t->desc_style, s.desc);
        if (t->value_label)
            c += operand(t->value_label, t->value_style, s.value);
    } else {
        c = "record kind " + hex(kind) + ", not read by the formatters";
    }
    if (!shown_name.empty())
        c += ", name " + quoted(shown_name);
    if (is_section(d, s.sect) && kind != LF_REC_SECTION)
        c += ", in section " + std::to_string(s.sect - LF_SECT_FIRST);
    return c;
}

// The string area read in order: pieces up to and with their zero byte.
struct Strings {
    uint64_t cursor;              // file offset of the next unread piece
    uint64_t end;
};

constexpr size_t MAX_PIECE = 4096;   // longer strings are written in parts

// The next piece: its text and whether a zero byte ends it (false for a part of a long string
// and for the area's unterminated end).
std::string next_piece(Dump &d, Strings &st, bool &terminated)
{
    std::string s;
    terminated = false;
    while (st.cursor < st.end) {
        if (want(d.in, 1) == 0)
            die(d.in.path, "internal error: string area");
        uint8_t c = d.in.buf[d.in.lo++];
        ++st.cursor;
        if (c == 0) {
            terminated = true;
            break;
        }
        s += char(c);
        if (s.size() == MAX_PIECE)
            break;
    }
    return s;
}

void print_string(const std::string &s, bool terminated)
{
    line("string " + quoted(s) + (terminated ? "" : " noterm"), terminated ? "a string no symbol names first" : "string without its zero byte");
}

// Prints the pieces before offset `to`; a piece that reaches past it is printed too.
void strings_up_to(Dump &d, Strings &st, uint64_t to)
{
    while (st.cursor < to) {
        bool term;
        std::string s = next_piece(d, st, term);
        print_string(s, term);
    }
}

void print_symbol(Dump &d, Strings &st, size_t index)
{
    const outname &s = d.symbols[index];
    const Layout &l = d.lay;
    unsigned kind = lf_type_kind(s.type);
    uint16_t ext_bit = lf_external_bit(l.h.magic);
    bool ext = (s.type & ext_bit) != 0;

    // The name: a quoted string when it is the next piece of the string area, else an offset.
    std::string name_tok = "-", shown;
    bool by_offset = false;
    if (s.name != 0) {
        by_offset = true;
        if (s.name >= st.cursor && s.name < st.end) {
            strings_up_to(d, st, s.name);
            if (st.cursor == s.name) {
                bool term;
                std::string text = next_piece(d, st, term);
                if (term) {
                    name_tok = quoted(text);
                    by_offset = false;
                } else {
                    print_string(text, term);
                }
            }
        }
        if (by_offset)
            shown = name_at(d, s.name);
    }

    // The type word from kind, external flag and section, where ldgen composes the same.
    uint16_t sect = l.wide ? s.sect : uint16_t(s.type & LF_TYPE_SECTION_MASK);
    bool sect_fits = sect <= LF_TYPE_SECTION_MASK && (s.type & LF_TYPE_SECTION_MASK) == sect;
    if (!sect_fits)
        sect = uint16_t(s.type & LF_TYPE_SECTION_MASK);
    uint16_t composed = uint16_t((kind << LF_TYPE_KIND_SHIFT) | (ext ? ext_bit : 0) | sect);

    // Operands that count (lines, type numbers, sizes) in decimal, the others in hex.
    const KindText *t = kind_text(kind);
    const char *kname = lf_kind_to_name(kind);
    std::string stmt = "symbol " + (kname ? std::string(kname) : hex(kind)) + " " + name_tok;
    if (s.desc)
        stmt += " desc=" + (t && t->desc_style == 'd' ? std::to_string(s.desc) : hex4(s.desc));
    if (s.value)
        stmt += " value=" + (t && t->value_style == 'd' ? std::to_string(s.value) : hex(s.value));
    if (sect)
        stmt += " sect=" + sect_text(d, sect);
    if (ext)
        stmt += " ext";
    if (composed != s.type)
        stmt += " type=" + hex4(s.type);
    if (l.wide && !sect_fits)
        stmt += " code=" + hex(s.sect);
    if (by_offset)
        stmt += " nameoff=" + hex(s.name);
    line(stmt, symbol_comment(d, index, s, kind, ext, shown));
}

void print_symbols(Dump &d)
{
    const Layout &l = d.lay;
    begin_area(d.in, uint64_t(l.h.nname) * l.symbol_size);
    d.symbols.resize(l.h.nname);
    uint32_t f[LF_MAX_FIELDS];
    for (outname &s : d.symbols) {
        take_fields(d.in, l.wide ? LF_FMT_SYMBOL_WIDE : LF_FMT_SYMBOL_NARROW, f);
        s = lf_symbol_from_fields(f, l.wide);
    }
    begin_area(d.in, l.strings_size);
    Strings st{l.areas.strings, l.areas.ranges};
    if (!d.symbols.empty())
        std::printf("\n");
    for (size_t i = 0; i < d.symbols.size(); ++i) {
        if (l.nsect && l.nsect <= l.h.nname && i == size_t(l.h.nname - l.nsect))
            std::printf("# the last %s, one per section, name the sections\n", l.nsect == 1 ? "record" : "records");
        print_symbol(d, st, i);
    }
    strings_up_to(d, st, st.end);
}

// ---- Range area and what follows -----------------------------------------------------------

void print_ranges(Dump &d)
{
    const Layout &l = d.lay;
    if (!l.range_area)
        return;
    uint32_t f[LF_MAX_FIELDS];
    begin_area(d.in, LF_RANGE_HEAD_SIZE + l.nranges * l.range_size);
    take_fields(d.in, LF_FMT_RANGE_HEAD, f);
    range_head h = lf_range_head_from_fields(f);
    std::string stmt = "rangehead";
    if (h.word0)
        stmt += " w0=" + hex(h.word0);
    if (h.word1)
        stmt += " w1=" + hex(h.word1);
    if (h.count != l.nranges)
        stmt += " count=" + std::to_string(h.count);
    if (h.word3)
        stmt += " w3=" + hex(h.word3);
    std::printf("\n");
    line(stmt, std::to_string(h.count) + " range records" +
                   (h.count != l.nranges ? ", the file holds " + std::to_string(l.nranges) : std::string()));
    for (uint64_t k = 0; k < l.nranges; ++k) {
        take_fields(d.in, l.wide ? LF_FMT_RANGE_WIDE : LF_FMT_RANGE_NARROW, f);
        range_record r = lf_range_from_fields(f, l.wide);
        uint16_t sect = l.wide ? r.sect : r.sect_word;
        std::string s = "range " + hex(r.start) + " " + hex(r.end) + " sect=" + sect_text(d, sect);
        if (r.sect_word != sect)
            s += " word=" + hex(r.sect_word);
        if (r.word1)
            s += " w1=" + hex(r.word1);
        std::string c = r.end >= r.start ? hex(uint64_t(r.end) - r.start) + " bytes" : "end below start";
        unsigned code = l.wide ? sect : unsigned(r.sect_word & LF_TYPE_SECTION_MASK);
        if (is_section(d, code))
            c += ", section " + std::to_string(code - LF_SECT_FIRST);
        line(s, c);
    }
}

void print_trailing(Dump &d)
{
    uint64_t n = d.lay.trailing;
    if (n == 0)
        return;
    std::printf("\n# %llu byte%s after the last area\n", (unsigned long long)n, n == 1 ? "" : "s");
    begin_area(d.in, n);
    uint8_t b[LINE_BYTES];
    for (uint64_t done = 0; done < n;) {
        size_t k = size_t(std::min<uint64_t>(LINE_BYTES, n - done));
        take(d.in, b, k);
        line("append " + hex_bytes(b, k));
        done += k;
    }
}

}  // namespace

int main(int argc, char **argv)
{
    tool_standard_options(g_cli, argc, argv);
    if (argc != 2)
        tool_usage_error(g_cli, argc < 2 ? "a load file is needed" : "too many arguments");
    static Dump d;
    d.in.path = argv[1];
    d.in.f = std::fopen(argv[1], "rb");
    d.peek = d.in.f ? std::fopen(argv[1], "rb") : nullptr;
    struct stat st;
    if (!d.in.f || !d.peek || fstat(fileno(d.in.f), &st) != 0) {
        tool_error(g_cli, argv[1], "cannot open: %s", std::strerror(errno));
        return 1;
    }
    if (!S_ISREG(st.st_mode)) {
        tool_error(g_cli, argv[1], "not a regular file");
        return 1;
    }
    d.lay.size = uint64_t(st.st_size);
    static char outbuf[1 << 16];
    std::setvbuf(stdout, outbuf, _IOFBF, sizeof outbuf);

    read_layout(d);
    print_header(d);
    print_sections(d);
    print_relocs(d);
    print_symbols(d);
    print_ranges(d);
    print_trailing(d);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        tool_error(g_cli, "standard output", "cannot write: %s", std::strerror(errno));
        return 1;
    }
    return 0;
}
