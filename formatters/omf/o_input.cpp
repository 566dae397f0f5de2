// o_input.cpp - reading the load file: header, sections, symbols, names,
// contents and ranges.
//
// One file handle serves the read streams: `fpsect` (header and section
// records), `fpsymb` (symbol records) with `fpname` (their names), and `fpdata`
// (section contents) with `fprange` (range records). Each stream has its own
// window of the file in memory; a read inside the window is served from
// memory, any other position seeks and refills. The field-width reader `in_getofmt` is
// driven by width strings such as "222112244" (one field per character, 1, 2
// or 4 bytes, least significant byte first).
#include "o_input.h"

#include <climits>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "loadfile.h"
#include "o_envir.h"
#include "o_error.h"
#include "o_section.h"
#include "o_util.h"

namespace {

struct FileCloser {
    void operator()(std::FILE *f) const { std::fclose(f); }
};

// A read position with its own buffered window of the file.
struct Cursor {
    uint64_t pos = 0;                // where the next byte is read
    uint64_t window_start = 0;       // file offset of window[0]
    std::vector<uint8_t> window;     // bytes read at window_start
    size_t capacity;
    explicit Cursor(size_t cap) : capacity(cap) {}
};

constexpr size_t MAX_NAME = 40;

struct InputState {
    std::unique_ptr<std::FILE, FileCloser> file;
    // Names are mostly read in the order of their symbols, so a small window
    // serves them; a name far away costs one small read.
    Cursor fpsect{4096}, fpsymb{65536}, fpname{8192}, fpdata{65536}, fprange{4096};
    uint32_t header_size = 20;
    uint32_t section_count = 0, relocation_count = 0, symbol_count = 0;
    uint32_t contents_size = 0, string_size = 0;
    uint64_t symbols_start = 0, ranges_start = 0;
    long next_symbol = -1;           // index that a sequential read would deliver
    bool ranges_started = false;
    std::string name;                // the text returned by in_string
    lf_last_zero last_zero;          // where the file's last zero byte is, once looked for
} in;

[[noreturn]] void end_of_file() { err_fatal("unexpected end of file on input"); }

void seek(Cursor &c, uint64_t offset) { c.pos = offset; }

void file_seek(uint64_t pos)
{
    if (pos > static_cast<uint64_t>(LONG_MAX) ||
        std::fseek(in.file.get(), static_cast<long>(pos), SEEK_SET) != 0)
        err_fatal("seek error");
}

bool in_window(const Cursor &c)
{
    return c.pos >= c.window_start && c.pos < c.window_start + c.window.size();
}

// Makes the window hold c.pos; false at the end of the file.
bool refill(Cursor &c)
{
    c.window.resize(c.capacity);
    c.window_start = c.pos;
    file_seek(c.pos);
    size_t got = std::fread(c.window.data(), 1, c.capacity, in.file.get());
    c.window.resize(got);
    return got > 0;
}

// Reads one byte; false at the end of the file.
bool read_byte(Cursor &c, uint8_t &b)
{
    if (!in_window(c) && !refill(c))
        return false;
    b = c.window[c.pos - c.window_start];
    ++c.pos;
    return true;
}

// The field-width reader: one field per character of `format` into `fields`.
void in_getofmt(Cursor &c, const char *format, uint32_t *fields)
{
    for (; *format; ++format, ++fields) {
        int width = *format - '0';
        uint32_t v = 0;
        for (int i = 0; i < width; ++i) {
            uint8_t b;
            if (!read_byte(c, b))
                end_of_file();
            v |= static_cast<uint32_t>(b) << (8 * i);
        }
        *fields = v;
    }
}

}  // namespace

void in_open(const char *path)
{
    in.file.reset(std::fopen(path, "rb"));
    if (!in.file)
        err_fatal("Cannot open \"%s\" for input.\n", path);
}

void in_headers()
{
    // magic, kind, flags, count bytes 6 and 7, relocations, symbols,
    // contents size, string-area size
    uint32_t h[9];
    seek(in.fpsect, 0);
    in_getofmt(in.fpsect, "222112244", h);
    uint32_t magic = h[0], kind = h[1];
    bool magic_ok = (magic & 0xFF) == 1 && ((magic >> 8) & ~0x06u) == 0;
    bool wide = magic_ok && (kind & 0x02) != 0;
    if (wide) {
        uint32_t extra;
        in_getofmt(in.fpsect, "2", &extra);
    }
    if (!magic_ok)
        err_fatal("Input is not an a.out load-file.");
    env_set_nw_aout(wide);
    env_setintel((magic & 0x0400) != 0);

    in.header_size = wide ? 22 : 20;
    in.section_count = wide ? (h[3] | (h[4] << 8)) : h[3];
    in.relocation_count = h[5];
    in.symbol_count = h[6];
    in.contents_size = h[7];
    in.string_size = h[8];
    uint64_t record_size = wide ? 14 : 12;
    in.symbols_start = uint64_t{in.header_size} + 20ull * in.section_count +
                       in.contents_size + 8ull * in.relocation_count;
    in.ranges_start = in.symbols_start + record_size * in.symbol_count + in.string_size;

    sec_init(in.section_count);
    for (uint32_t i = 0; i < in.section_count; ++i) {
        uint32_t s[5];  // address, size, file offset, file size, alignment
        in_getofmt(in.fpsect, "44444", s);
        sec_add(s[0], s[2], s[3]);
    }
}

int in_symbol(SymbolRecord &rec, long index)
{
    if (index < 0 || index >= static_cast<long>(in.symbol_count))
        return 0;
    bool wide = env_nw_aout();
    if (index != in.next_symbol)
        seek(in.fpsymb, in.symbols_start + static_cast<uint64_t>(index) * (wide ? 14 : 12));
    uint32_t f[5];
    in_getofmt(in.fpsymb, wide ? "42242" : "4224", f);
    rec.name = f[0];
    rec.type = static_cast<uint16_t>(f[1]);
    rec.desc = static_cast<uint16_t>(f[2]);
    rec.value = f[3];
    rec.sect = wide ? static_cast<uint16_t>(f[4]) : static_cast<uint16_t>(rec.type & 0x3F);
    in.next_symbol = index + 1;
    return 1;
}

const std::string &in_string(uint32_t offset)
{
    in.name.clear();
    if (offset == 0)
        return in.name;
    seek(in.fpname, offset);
    for (;;) {
        uint8_t b;
        if (!read_byte(in.fpname, b))
            end_of_file();
        if (b == 0)
            break;
        if (in.name.size() == MAX_NAME) {
            // The rest of a long name is skipped; all that matters of it is
            // whether it ends before the file does. Knowing where the file's
            // last zero byte is answers that without reading the rest, so many
            // symbols naming one huge text cost no more than short names.
            if (!lf_zero_at_or_after(in.last_zero, in.file.get(), in.fpname.pos))
                end_of_file();
            break;
        }
        in.name.push_back(static_cast<char>(b));
    }
    ut_toupper(in.name);
    return in.name;
}

void in_seek_content(uint32_t offset)
{
    seek(in.fpdata, offset);
    // The bytes are read when first needed; a position the file cannot take
    // is reported here.
    file_seek(offset);
}

size_t in_content(uint8_t *buf, size_t n)
{
    // Whole runs of the window at a time; a refill past the end of the file ends the copy.
    Cursor &c = in.fpdata;
    size_t got = 0;
    while (got < n && (in_window(c) || refill(c))) {
        const size_t at = static_cast<size_t>(c.pos - c.window_start);
        const size_t run = std::min(n - got, c.window.size() - at);
        std::memcpy(buf + got, c.window.data() + at, run);
        got += run;
        c.pos += run;
    }
    return got;
}

void in_getrange(uint32_t &start, uint32_t &length)
{
    if (!in.ranges_started) {
        seek(in.fprange, in.ranges_start + 8);
        in.ranges_started = true;
    }
    uint32_t r[5];  // section word, (unused), start, end, [section code]
    in_getofmt(in.fprange, env_nw_aout() ? "22442" : "2244", r);
    start = r[2];
    length = r[3] - r[2];
}
