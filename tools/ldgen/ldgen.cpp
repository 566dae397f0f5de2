// ldgen.cpp - writes a load file from a readable text description.
//
//   ldgen DESC OUT      ("-" for DESC reads standard input, "-" for OUT writes standard output)
//
// The description language is documented in the manual page ldgen(1). In short: header lines
// (magic, kind, target, flags, layout, header overrides), sections with their stored bytes,
// relocation records, range records, symbol records of every kind, extra strings, and edits
// applied to the finished image (patch, insert, truncate, append) whose offsets may name the
// areas of the file. lddump writes a file back in this language.
//
// Without edits the file is written while it is produced; with edits the whole image is built in
// memory first. Every problem in a description ends the run with "ldgen: FILE:LINE: message",
// status 1 and no output file.
#include "loadfile.h"
#include "toolcli.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// ---- Description model ---------------------------------------------------------------------

// A run of stored bytes: given bytes, a pattern repeated over `count` bytes, or a ramp.
// Big fills stay small here and are produced only while the file is written.
struct Chunk {
    // The kind decides which fields count. For bytes, count equals pattern.size(). For repeat,
    // pattern must not be empty, because put_chunk reads its first byte without asking. For ramp,
    // pattern stays empty and first is used.
    enum class Kind { bytes, repeat, ramp } kind;
    std::vector<uint8_t> pattern;
    uint64_t count;
    // Start value of a ramp. Byte k is first + k modulo 256, so first 0xFE with count 4 gives FE
    // FF 00 01.
    uint8_t first;
};

// One "section" line together with the content lines that follow it. The stored bytes decide where
// things lie in the file, while the optional fields change just the numbers written in the section
// record.
struct Section {
    uint32_t start = 0;
    // When unset, write_image fills in the stored byte count for size and filesize, and the
    // planned position of the bytes for offset.
    std::optional<uint32_t> size, offset, filesize;
    uint32_t align = 1;
    // The section record has no name field. parse_sectsyms is what turns this text into a string
    // entry, so without a "sectsyms" line the name does not reach the file.
    std::string name;
    bool has_name = false;
    std::vector<Chunk> chunks;
    // Kept equal to the sum of the chunks' counts. plan_layout places the next section by it, so a
    // chunk added without raising it would shift every later offset away from the bytes.
    uint64_t stored = 0;          // number of stored bytes
};

// One range record. sect is the default for both word and code, and either can be overridden on
// its own.
struct Range {
    uint32_t start = 0, end = 0;
    uint16_t sect = 0;
    std::optional<uint16_t> word, code;
    uint16_t word1 = 0;
};

// One entry of the string area, in description order: a symbol's name or an extra string.
struct StringEntry {
    std::string text;
    // When false the entry takes exactly its text length, so the next entry's first byte follows
    // directly.
    bool terminated = true;       // followed by a zero byte
};

// One symbol record. Its name lives in Desc::strings, so names and extra strings share one order
// in the file.
struct Symbol {
    unsigned kind = 0;
    bool has_name = false;
    size_t string_index = 0;      // into Desc::strings when has_name
    uint16_t desc = 0;
    uint32_t value = 0;
    uint16_t sect = 0;
    bool external = false;
    // type replaces the whole type word, including the kind, external and section bits. code goes
    // out in 14-byte records alone, and defaults to sect.
    std::optional<uint16_t> type, code;
    // Replaces the written name offset. The symbol's own string, if it has one, is still stored in
    // the string area.
    std::optional<uint32_t> nameoff;
};

enum class EditKind { patch, insert, truncate, append };

// A position in the file as the description gives it. It stays symbolic until resolve_offset,
// because area positions are unknown until the whole description has been read.
struct Offset {
    std::string label;            // empty: absolute
    long index = -1;              // for labels with a number (data2, sym5, ...)
    // Added to the label's position, or the complete offset when there is no label.
    int64_t delta = 0;
};

// One change to the finished image. Edits run in description order, and a later one sees the bytes
// and length left by the earlier ones.
struct Edit {
    EditKind kind;
    Offset at;
    std::vector<uint8_t> bytes;
    // Edits are applied after parsing has ended, so the line is kept here to let fail() still name
    // the right one.
    int line;
};

// Everything the description says, collected before any of it is laid out. An unset optional means
// that plan_layout or write_image derives the value.
struct Desc {
    std::optional<uint16_t> magic, kind;
    uint8_t target = LF_TARGET_8051;
    uint16_t flags = 0;
    bool wide = false;
    std::optional<unsigned> header_size, symbol_size, range_size;
    // These change the numbers written in the header and nothing else. Areas are still placed and
    // written by the real element counts, which makes headers that disagree with their contents
    // possible.
    std::optional<uint32_t> h_nsect, h_byte7, h_nrelo, h_nname, h_ncontents, h_nstrings, h_extra;
    uint32_t relocs = 0;                            // zero records from "relocs N"
    std::vector<std::array<uint8_t, LF_RELOC_SIZE>> reloc_records;   // then these, from "reloc"
    std::vector<Section> sections;
    std::vector<Range> ranges;
    // Set by a "range" or a "rangehead" line, so a lone "rangehead" yields a range area with a
    // head and no records. It also selects the default magic.
    bool range_area = false;
    // The four 16-bit words of the range head. Element 2 is not read: the count in its place comes
    // from rh_count or the number of ranges.
    uint16_t rh[4] = {0, 0, 0, 0};
    std::optional<uint16_t> rh_count;
    std::vector<StringEntry> strings;
    std::vector<Symbol> symbols;
    std::vector<Edit> edits;
};

// ---- Diagnostics ---------------------------------------------------------------------------

const tool_cli g_cli = {
    "ldgen",
    "usage: ldgen DESC OUT\n"
    "       ldgen --help | --version\n",
    "Writes the load file OUT from the text description DESC (\"-\": standard input or output).\n"
    "The description language is in ldgen(1); lddump(1) writes a load file back as a description.\n",
};
// Position that fail() reports. After parsing, g_line stays at the last line read, so layout
// errors name that line until apply_edits sets it to an edit's own line.
const char *g_file = "-";
int g_line = 0;

// Reports a problem in the description and ends the run. All calls happen before main opens the
// output, which is why no output file has to be removed here.
[[noreturn]] void fail(const char *fmt, ...)
{
    std::fprintf(stderr, "ldgen: %s:%d: ", g_file, g_line);
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
    std::fputc('\n', stderr);
    std::exit(1);
}

// ---- Tokens --------------------------------------------------------------------------------

struct Token {
    std::string text;
    // Also true for key="text" tokens, whose text then holds the key, the equals sign and the
    // unquoted value together.
    bool quoted = false;          // a string literal (after escapes and repetition)
};

// Expects i on the opening quote and leaves it just behind the closing quote or the repetition
// count, so split_line can go on from there.
std::string read_quoted(const std::string &line, size_t &i)
{
    std::string out;
    ++i;  // opening quote
    while (i < line.size() && line[i] != '"') {
        char c = line[i++];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i >= line.size())
            fail("unfinished escape in a string");
        char e = line[i++];
        switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        // Exactly one zero byte, not the start of an octal number: \012 gives a zero byte and then
        // the characters 1 and 2. std::string keeps the zero as ordinary text.
        case '0': out += '\0'; break;
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case 'x': {
            // i stands on the first digit here, so the length test has to come first to keep both
            // reads inside the line. As an example, \x41 gives the letter A.
            if (i + 2 > line.size() || !isxdigit((unsigned char)line[i]) ||
                !isxdigit((unsigned char)line[i + 1]))
                fail("\\x needs two hex digits");
            out += char(std::strtoul(line.substr(i, 2).c_str(), nullptr, 16));
            i += 2;
            break;
        }
        default: fail("unknown escape \\%c", e);
        }
    }
    if (i >= line.size())
        fail("string without its closing quote");
    ++i;  // closing quote
    // "text"*N repeats the text N times.
    if (i < line.size() && line[i] == '*') {
        // Steps over the star and remembers where the digits start. "ab"*3 gives ababab, and a
        // count of 0 gives an empty string.
        size_t j = ++i;
        while (i < line.size() && isdigit((unsigned char)line[i]))
            ++i;
        if (i == j)
            fail("a count must follow '*' after a string");
        // strtoul returns its largest value when the digits overflow, so an overlong count also
        // ends up above the limit below.
        unsigned long n = std::strtoul(line.substr(j, i - j).c_str(), nullptr, 10);
        if (n > 1000000)
            fail("string repetition too large");
        std::string r;
        for (unsigned long k = 0; k < n; ++k)
            r += out;
        out = r;
    }
    return out;
}

// Splits at spaces and tabs, and at carriage returns so that files with CRLF line ends read the
// same. A # starts a comment except inside quotes. A closing quote ends its token even without a
// blank after it: "ab"41 makes two tokens.
std::vector<Token> split_line(const std::string &line)
{
    std::vector<Token> toks;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            toks.push_back({read_quoted(line, i), true});
        } else {
            size_t j = i;
            std::string t;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
                   line[i] != '#') {
                // Joins the text before the quote with the quoted text, so name="a b" becomes the
                // single token name=a b, marked as quoted. The goto skips the plain push below,
                // which would add a second token.
                if (line[i] == '"') {   // key="quoted value"
                    t += line.substr(j, i - j);
                    Token q{t + read_quoted(line, i), true};
                    t.clear();
                    j = i;
                    toks.push_back(q);
                    goto next;
                }
                ++i;
            }
            // A # directly after a word ends it, and the next round of the loop then drops the
            // rest of the line: 12#note gives 12.
            toks.push_back({line.substr(j, i - j), false});
        next:;
        }
    }
    return toks;
}

// ---- Values --------------------------------------------------------------------------------

// A number: decimal, 0x hex, or either with a leading '-' (two's complement in `bits`).
int64_t parse_number(const std::string &s, unsigned bits, const char *what)
{
    // The result is always reduced to the given width. With 8 bits, 255 and -1 both give 255, -128
    // gives 128, while 256 and -129 are refused.
    const char *p = s.c_str();
    bool neg = false;
    if (*p == '-') {
        neg = true;
        ++p;
    }
    // A leading zero does not mean octal: 010 is ten.
    int base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    if (!*p)
        fail("%s: \"%s\" is not a number", what, s.c_str());
    char *end;
    errno = 0;
    unsigned long long v = std::strtoull(p, &end, base);
    // strtoull would accept a sign of its own, so a second one as in --5 has to be refused here.
    // *end catches trailing characters and errno catches values beyond 64 bits.
    if (*end || errno || (*p == '-' || *p == '+'))
        fail("%s: \"%s\" is not a number", what, s.c_str());
    // A shift by 64 is undefined in C++, so the full width needs its own case.
    unsigned long long max = bits >= 64 ? ~0ull : (1ull << bits) - 1;
    if (!neg && v > max)
        fail("%s: %s does not fit in %u bits", what, s.c_str(), bits);
    // The lowest negative value is half the range: with 16 bits, -32768 passes and becomes 0x8000,
    // while -32769 fails.
    if (neg && bits < 64 && v > (1ull << (bits - 1)))
        fail("%s: %s does not fit in %u bits", what, s.c_str(), bits);
    int64_t r = neg ? -int64_t(v) : int64_t(v);
    // Masking gives the two's complement form, so -1 in 16 bits is 0xFFFF. At 64 bits the signed
    // value is returned as it is, which absolute offsets rely on.
    return bits >= 64 ? r : int64_t(uint64_t(r) & max);
}

// The casts in these three helpers lose nothing, because parse_number has already checked and
// masked the value to the same width.
uint32_t num32(const std::string &s, const char *what) { return uint32_t(parse_number(s, 32, what)); }
uint16_t num16(const std::string &s, const char *what) { return uint16_t(parse_number(s, 16, what)); }
uint8_t num8(const std::string &s, const char *what) { return uint8_t(parse_number(s, 8, what)); }

uint8_t hex_byte(const std::string &s)
{
    // Exactly two digits without a prefix, so 5 and 0x05 are both refused. This keeps byte lists
    // apart from numbers, where 10 means ten; as a byte it is sixteen.
    if (s.size() != 2 || !isxdigit((unsigned char)s[0]) || !isxdigit((unsigned char)s[1]))
        fail("\"%s\" is not a byte (two hex digits)", s.c_str());
    return uint8_t(std::strtoul(s.c_str(), nullptr, 16));
}

// Bytes from tokens: two-digit hex bytes and quoted strings (their characters, no terminator).
std::vector<uint8_t> byte_list(const std::vector<Token> &t, size_t from)
{
    // An empty list is a valid result. "data" and "append" accept it, and the other callers check
    // for it themselves.
    std::vector<uint8_t> out;
    for (size_t i = from; i < t.size(); ++i) {
        if (t[i].quoted)
            out.insert(out.end(), t[i].text.begin(), t[i].text.end());
        else
            out.push_back(hex_byte(t[i].text));
    }
    return out;
}

// key=value arguments.
struct KeyValue {
    std::string key, value;
    bool quoted;
    bool has_value;
};

// Splits at the first equals sign, so a value may contain more of them. has_value tells a bare
// word such as ext from ext= with nothing behind it.
KeyValue key_value(const Token &t)
{
    size_t eq = t.text.find('=');
    if (eq == std::string::npos)
        return {t.text, "", t.quoted, false};
    return {t.text.substr(0, eq), t.text.substr(eq + 1), t.quoted, true};
}

void need_value(const KeyValue &kv)
{
    if (!kv.has_value)
        fail("\"%s\" needs a value (%s=...)", kv.key.c_str(), kv.key.c_str());
}

// A section code: a number, "undef", "abs", or "sK" for section record K.
uint16_t section_code(const std::string &s)
{
    if (s == "undef")
        return LF_SECT_UNDEFINED;
    if (s == "abs")
        return LF_SECT_ABSOLUTE;
    // K is not compared with the sections read so far, so a line can name a section that follows
    // later. s0 is LF_SECT_FIRST. An s without a digit falls through to the number case and is
    // refused there.
    if (s.size() > 1 && s[0] == 's' && isdigit((unsigned char)s[1]))
        return uint16_t(LF_SECT_FIRST + parse_number(s.substr(1), 16, "section index"));
    return num16(s, "section code");
}

// Reads @LABEL, an optional index and an optional signed distance: @sym5+2 gives label sym, index
// 5, delta 2. Whether the index exists is tested later, in resolve_offset.
Offset parse_offset(const std::string &s)
{
    Offset o;
    if (s.empty() || s[0] != '@') {
        o.delta = parse_number(s, 64, "offset");
        return o;
    }
    size_t i = 1;
    while (i < s.size() && isalpha((unsigned char)s[i]))
        ++i;
    // The label consists of letters alone, so the first digit ends it and starts the index.
    o.label = s.substr(1, i - 1);
    size_t j = i;
    while (i < s.size() && isdigit((unsigned char)s[i]))
        ++i;
    if (i > j)
        o.index = std::strtol(s.substr(j, i - j).c_str(), nullptr, 10);
    if (i < s.size()) {
        if (s[i] != '+' && s[i] != '-')
            fail("offset \"%s\": expected +N or -N after the label", s.c_str());
        // The sign was taken from s[i], and 63 bits keep the distance within int64_t whichever
        // sign is applied on the next line.
        int64_t d = parse_number(s.substr(i + 1), 63, "offset");
        o.delta = s[i] == '-' ? -d : d;
    }
    static const char *labels[] = {"header", "sections", "secrec", "contents", "data",  "relocs",
                                   "symbols", "sym",     "strings", "name",     "ranges", "range",
                                   "end"};
    bool known = false;
    for (const char *l : labels)
        known |= o.label == l;
    if (!known)
        fail("unknown offset label \"@%s\"", o.label.c_str());
    // Labels that name one item among several. A label added to the table above belongs in this
    // list too if it takes an index, and it needs its own case in resolve_offset, which otherwise
    // treats it as the end.
    bool indexed = o.label == "secrec" || o.label == "data" || o.label == "sym" ||
                   o.label == "name" || o.label == "range";
    // Both mismatches are errors: @data lacks its index, and @end3 has one too many. index is -1
    // when no digits were given.
    if (indexed != (o.index >= 0))
        fail(indexed ? "\"@%s\" needs an index, such as @%s0" : "\"@%s\" takes no index",
             o.label.c_str(), o.label.c_str());
    return o;
}

// ---- Parsing -------------------------------------------------------------------------------

Section &current_section(Desc &d, const char *what)
{
    // The reference returned below points into the vector, so it must not be kept across a push to
    // d.sections.
    if (d.sections.empty())
        fail("\"%s\" before any \"section\" line", what);
    return d.sections.back();
}

size_t add_string(Desc &d, const std::string &text, bool terminated = true)
{
    // Equal texts are not merged; each call makes its own entry. Entries are not removed or
    // reordered, so the returned index stays valid for the symbol that stores it.
    d.strings.push_back({text, terminated});
    return d.strings.size() - 1;
}

void parse_section(Desc &d, const std::vector<Token> &t)
{
    Section s;
    size_t i = 1;
    // The start address may come first without a key. A start= later on the same line replaces it.
    if (i < t.size() && !t[i].quoted && t[i].text.find('=') == std::string::npos)
        s.start = num32(t[i++].text, "section start");
    for (; i < t.size(); ++i) {
        KeyValue kv = key_value(t[i]);
        need_value(kv);
        if (kv.key == "start") s.start = num32(kv.value, "start");
        else if (kv.key == "size") s.size = num32(kv.value, "size");
        else if (kv.key == "offset") s.offset = num32(kv.value, "offset");
        else if (kv.key == "filesize") s.filesize = num32(kv.value, "filesize");
        else if (kv.key == "align") s.align = num32(kv.value, "align");
        else if (kv.key == "name") {
            if (!kv.quoted)
                fail("name= needs a quoted string");
            s.name = kv.value;
            s.has_name = true;
        } else
            fail("section: unknown setting \"%s\"", kv.key.c_str());
    }
    // From here until the next "section" line, content lines add to this section, and a range
    // without sect= refers to it.
    d.sections.push_back(s);
}

void parse_contents(Desc &d, const std::vector<Token> &t)
{
    const std::string &w = t[0].text;
    Section &s = current_section(d, w.c_str());
    // Starts as an empty run of given bytes. The branches below change the kind for the other
    // three keywords.
    Chunk c{Chunk::Kind::bytes, {}, 0, 0};
    if (w == "data") {
        c.pattern = byte_list(t, 1);
        c.count = c.pattern.size();
    } else {
        if (t.size() < 2)
            fail("%s needs a count", w.c_str());
        c.count = num32(t[1].text, "count");
        if (w == "fill") {
            if (t.size() != 3)
                fail("usage: fill COUNT BYTE");
            c.kind = Chunk::Kind::repeat;
            c.pattern.push_back(num8(t[2].text, "fill byte"));
        } else if (w == "pattern") {
            c.kind = Chunk::Kind::repeat;
            // The count is the total number of bytes, not of repetitions: pattern 5 01 02 stores
            // 01 02 01 02 01.
            c.pattern = byte_list(t, 2);
            if (c.pattern.empty())
                fail("usage: pattern COUNT BYTES...");
        } else {  // ramp COUNT [FIRST]
            if (t.size() > 3)
                fail("usage: ramp COUNT [FIRST]");
            c.kind = Chunk::Kind::ramp;
            c.first = t.size() == 3 ? num8(t[2].text, "first byte") : 0;
        }
    }
    // Both numbers fit in 32 bits before the addition, so the 64-bit sum cannot wrap before it is
    // tested.
    s.stored += c.count;
    if (s.stored > 0xFFFFFFFFu)
        fail("a section cannot store more than 0xFFFFFFFF bytes");
    // Consecutive data lines make one chunk, so a long listing costs its bytes and no more.
    if (c.kind == Chunk::Kind::bytes && !s.chunks.empty() && s.chunks.back().kind == Chunk::Kind::bytes) {
        // stored was raised above already, so only the chunk's bytes and its own count are left to
        // extend.
        Chunk &last = s.chunks.back();
        last.pattern.insert(last.pattern.end(), c.pattern.begin(), c.pattern.end());
        last.count += c.count;
        return;
    }
    s.chunks.push_back(std::move(c));
}

void parse_range(Desc &d, const std::vector<Token> &t)
{
    if (t.size() < 3)
        fail("usage: range START END [sect=CODE] [word=N] [w1=N] [code=N]");
    Range r;
    r.start = num32(t[1].text, "range start");
    r.end = num32(t[2].text, "range end");
    bool have_sect = false;
    for (size_t i = 3; i < t.size(); ++i) {
        KeyValue kv = key_value(t[i]);
        need_value(kv);
        if (kv.key == "sect") {
            r.sect = section_code(kv.value);
            have_sect = true;
        } else if (kv.key == "word") r.word = num16(kv.value, "word");
        else if (kv.key == "w1") r.word1 = num16(kv.value, "w1");
        else if (kv.key == "code") r.code = num16(kv.value, "code");
        else fail("range: unknown setting \"%s\"", kv.key.c_str());
    }
    // Without sect= the range belongs to the latest section, so the place of the line matters:
    // after the second "section" line the code is LF_SECT_FIRST + 1.
    if (!have_sect)
    {
        current_section(d, "range");
        r.sect = uint16_t(LF_SECT_FIRST + d.sections.size() - 1);
    }
    d.ranges.push_back(r);
    d.range_area = true;
}

void parse_rangehead(Desc &d, const std::vector<Token> &t)
{
    // Set before the arguments are read, so a "rangehead" line without any still creates the range
    // area.
    d.range_area = true;
    for (size_t i = 1; i < t.size(); ++i) {
        KeyValue kv = key_value(t[i]);
        need_value(kv);
        if (kv.key == "w0") d.rh[0] = num16(kv.value, "w0");
        else if (kv.key == "w1") d.rh[1] = num16(kv.value, "w1");
        else if (kv.key == "w3") d.rh[3] = num16(kv.value, "w3");
        else if (kv.key == "count") d.rh_count = num16(kv.value, "count");
        else fail("rangehead: unknown setting \"%s\"", kv.key.c_str());
    }
}

unsigned record_kind(const std::string &s)
{
    // Names are tried first and a negative result means no match. The digit test below then gives
    // a misspelt name its own message rather than one about numbers.
    int k = lf_kind_from_name(s.c_str());
    if (k >= 0)
        return unsigned(k);
    if (s.empty() || !isdigit((unsigned char)s[0]))
        fail("unknown record kind \"%s\"", s.c_str());
    int64_t v = parse_number(s, 16, "record kind");
    if (v > 0x7F)
        fail("record kind %s is above 0x7F", s.c_str());
    return unsigned(v);
}

void parse_symbol(Desc &d, const std::vector<Token> &t)
{
    if (t.size() < 3)
        fail("usage: symbol KIND NAME|- [desc=N] [value=N] [sect=CODE] [ext] [type=N] [code=N] "
             "[nameoff=N]");
    Symbol s;
    s.kind = record_kind(t[1].text);
    if (t[2].quoted) {
        // The name enters the string area now, so names and "string" lines are stored in the order
        // of their lines. A symbol given as - adds no string, and its name offset is 0 unless
        // nameoff= sets it.
        s.has_name = true;
        s.string_index = add_string(d, t[2].text);
    } else if (t[2].text != "-") {
        fail("symbol name must be a quoted string or -");
    }
    for (size_t i = 3; i < t.size(); ++i) {
        KeyValue kv = key_value(t[i]);
        // ext is a bare flag. ext=1 does not match here and is refused below as an unknown
        // setting.
        if (kv.key == "ext" && !kv.has_value) {
            s.external = true;
            continue;
        }
        need_value(kv);
        if (kv.key == "desc") s.desc = num16(kv.value, "desc");
        else if (kv.key == "value") s.value = num32(kv.value, "value");
        else if (kv.key == "sect") s.sect = section_code(kv.value);
        else if (kv.key == "type") s.type = num16(kv.value, "type");
        else if (kv.key == "code") s.code = num16(kv.value, "code");
        else if (kv.key == "nameoff") s.nameoff = num32(kv.value, "nameoff");
        else fail("symbol: unknown setting \"%s\"", kv.key.c_str());
    }
    // write_image masks the section code into the type word, so a larger one would silently lose
    // bits. With type= the word is given whole, and sect then serves only as the default for the
    // extra code field.
    if (s.sect > LF_TYPE_SECTION_MASK && !s.type)
        fail("section code %u does not fit in the type word's 6 bits (give type= as well)", s.sect);
    d.symbols.push_back(s);
}

// One section-symbol record per section, in section order.
void parse_sectsyms(Desc &d)
{
    // Covers the sections read so far, so a "sectsyms" line placed before a "section" line leaves
    // that section out. A second "sectsyms" line adds all the records again.
    for (size_t k = 0; k < d.sections.size(); ++k) {
        Symbol s;
        s.kind = LF_REC_SECTION;
        s.sect = uint16_t(LF_SECT_FIRST + k);
        if (d.sections[k].has_name) {
            s.has_name = true;
            s.string_index = add_string(d, d.sections[k].name);
        }
        // Larger codes are cut to the mask here rather than refused. With a 6-bit mask, code 65
        // leaves 1 in the type word, and a 14-byte symbol record still carries 65 in its code
        // field.
        if (s.sect > LF_TYPE_SECTION_MASK)
            s.type = uint16_t((LF_REC_SECTION << LF_TYPE_KIND_SHIFT) | (s.sect & LF_TYPE_SECTION_MASK));
        d.symbols.push_back(s);
    }
}

void parse_layout(Desc &d, const std::vector<Token> &t)
{
    if (t.size() < 2)
        fail("usage: layout narrow|wide [header=20|22] [symbols=12|14] [ranges=12|14]");
    // narrow and wide choose the defaults, and the three sizes override them one by one.
    // plan_layout combines them later, so the order of words and lines does not matter between the
    // two.
    for (size_t i = 1; i < t.size(); ++i) {
        KeyValue kv = key_value(t[i]);
        if (!kv.has_value && kv.key == "narrow") d.wide = false;
        else if (!kv.has_value && kv.key == "wide") d.wide = true;
        else if (kv.key == "header") d.header_size = unsigned(parse_number(kv.value, 8, "header"));
        else if (kv.key == "symbols") d.symbol_size = unsigned(parse_number(kv.value, 8, "symbols"));
        else if (kv.key == "ranges") d.range_size = unsigned(parse_number(kv.value, 8, "ranges"));
        else fail("layout: unknown setting \"%s\"", t[i].text.c_str());
    }
    // write_image knows just these two forms of each record, with or without one trailing 16-bit
    // field. Another size would make the planned offsets differ from the bytes written.
    if (d.header_size && *d.header_size != 20 && *d.header_size != 22)
        fail("header size must be 20 or 22");
    if (d.symbol_size && *d.symbol_size != 12 && *d.symbol_size != 14)
        fail("symbol record size must be 12 or 14");
    if (d.range_size && *d.range_size != 12 && *d.range_size != 14)
        fail("range record size must be 12 or 14");
}

// One relocation record of eight given bytes, after the "relocs N" zero records.
void parse_reloc(Desc &d, const std::vector<Token> &t)
{
    std::vector<uint8_t> b = byte_list(t, 1);
    if (b.size() != LF_RELOC_SIZE)
        fail("usage: reloc BYTES... (a relocation record is %u bytes)", LF_RELOC_SIZE);
    std::array<uint8_t, LF_RELOC_SIZE> r;
    std::copy(b.begin(), b.end(), r.begin());
    // Kept apart from the zero record count, so "relocs 3" puts three zero records before this one
    // even if that line comes later.
    d.reloc_records.push_back(r);
}

void parse_header(Desc &d, const std::vector<Token> &t)
{
    for (size_t i = 1; i < t.size(); ++i) {
        KeyValue kv = key_value(t[i]);
        need_value(kv);
        // Takes 16 bits although the header field is one byte. plan_layout writes the low byte
        // there and, in a wide file, the high byte into byte7 unless byte7= is given.
        if (kv.key == "nsect") d.h_nsect = num16(kv.value, "nsect");
        else if (kv.key == "byte7") d.h_byte7 = num8(kv.value, "byte7");
        else if (kv.key == "nrelo") d.h_nrelo = num16(kv.value, "nrelo");
        else if (kv.key == "nname") d.h_nname = num16(kv.value, "nname");
        else if (kv.key == "ncontents") d.h_ncontents = num32(kv.value, "ncontents");
        else if (kv.key == "nstrings") d.h_nstrings = num32(kv.value, "nstrings");
        else if (kv.key == "extra") d.h_extra = num16(kv.value, "extra");
        else fail("header: unknown field \"%s\"", kv.key.c_str());
    }
}

void parse_edit(Desc &d, const std::vector<Token> &t)
{
    const std::string &w = t[0].text;
    // Records the current line number at once, since g_line moves on before the edit is applied.
    Edit e{EditKind::patch, {}, {}, g_line};
    if (w == "append") {
        e.kind = EditKind::append;
        e.bytes = byte_list(t, 1);
        d.edits.push_back(e);
        return;
    }
    if (t.size() < 2)
        fail("%s needs an offset", w.c_str());
    e.at = parse_offset(t[1].text);
    if (w == "truncate") {
        if (t.size() != 2)
            fail("usage: truncate OFFSET");
        e.kind = EditKind::truncate;
    } else if (w == "patch16" || w == "patch32") {
        if (t.size() != 3)
            fail("usage: %s OFFSET VALUE", w.c_str());
        // The number is checked against the width of the patch, so patch16 refuses 0x10000.
        uint32_t v = w == "patch16" ? num16(t[2].text, "value") : num32(t[2].text, "value");
        unsigned n = w == "patch16" ? 2 : 4;
        // Low byte first, as put() writes it: patch16 with 0x1234 stores 34 12.
        for (unsigned k = 0; k < n; ++k)
            e.bytes.push_back(uint8_t(v >> (8 * k)));
    } else {
        e.kind = w == "insert" ? EditKind::insert : EditKind::patch;
        e.bytes = byte_list(t, 2);
        if (e.bytes.empty())
            fail("usage: %s OFFSET BYTES...", w.c_str());
    }
    d.edits.push_back(e);
}

void parse_line(Desc &d, const std::vector<Token> &t)
{
    // t must hold at least one token; parse_description skips empty lines. A quoted word is not
    // taken as a keyword even if its text matches one.
    if (t[0].quoted)
        fail("a line must start with a keyword");
    const std::string &w = t[0].text;
    // The reference returned points into t, which outlives the call that uses it. Missing and
    // surplus arguments are both refused.
    auto one_value = [&](const char *what) -> const std::string & {
        if (t.size() != 2)
            fail("usage: %s VALUE", what);
        return t[1].text;
    };
    if (w == "magic") d.magic = num16(one_value("magic"), "magic");
    else if (w == "kind") d.kind = num16(one_value("kind"), "kind");
    else if (w == "target") d.target = num8(one_value("target"), "target");
    else if (w == "flags") d.flags = num16(one_value("flags"), "flags");
    else if (w == "layout") parse_layout(d, t);
    else if (w == "header") parse_header(d, t);
    else if (w == "relocs") d.relocs = num16(one_value("relocs"), "relocs");
    else if (w == "reloc") parse_reloc(d, t);
    else if (w == "section") parse_section(d, t);
    else if (w == "data" || w == "fill" || w == "pattern" || w == "ramp") parse_contents(d, t);
    else if (w == "range") parse_range(d, t);
    else if (w == "rangehead") parse_rangehead(d, t);
    else if (w == "symbol") parse_symbol(d, t);
    else if (w == "sectsyms") parse_sectsyms(d);
    else if (w == "string") {
        // noterm has to be a bare word, so a second quoted string is refused instead of being
        // ignored.
        bool noterm = t.size() == 3 && !t[2].quoted && t[2].text == "noterm";
        if ((t.size() != 2 && !noterm) || !t[1].quoted)
            fail("usage: string \"TEXT\" [noterm]");
        add_string(d, t[1].text, !noterm);
    } else if (w == "patch" || w == "patch16" || w == "patch32" || w == "insert" ||
               w == "truncate" || w == "append")
        parse_edit(d, t);
    else
        fail("unknown keyword \"%s\"", w.c_str());
}

Desc parse_description(std::FILE *in)
{
    Desc d;
    std::string line;
    // An int, because EOF must stay distinct from a byte of 0xFF.
    int c;
    g_line = 0;
    bool more = true;
    while (more) {
        line.clear();
        while ((c = std::getc(in)) != EOF && c != '\n')
            line += char(c);
        // Tested after the line is collected, so a last line without a newline is still parsed. A
        // file that ends in a newline gives one more empty line, which has no tokens and does
        // nothing.
        more = c != EOF;
        ++g_line;
        std::vector<Token> t = split_line(line);
        if (!t.empty())
            parse_line(d, t);
    }
    return d;
}

// ---- Building the image --------------------------------------------------------------------

struct Layout {
    // The record sizes in use, after the layout's defaults and the explicit overrides are
    // combined.
    unsigned header_size, symbol_size, range_size;
    // Where the areas really start in the image before edits, whatever the header's counts say.
    lf_areas areas;
    std::vector<uint64_t> data_at;      // file offset of each section's stored bytes
    std::vector<uint64_t> name_at;      // file offset of each string entry
    uint64_t end;
};

// Where the file's bytes go: memory (when edits follow) or straight to the output stream.
struct Sink {
    // When set, it takes precedence over file in flush().
    std::vector<uint8_t> *mem = nullptr;
    std::FILE *file = nullptr;
    uint8_t buf[1 << 16];
    size_t len = 0;
    // Stays set once a write has failed. Writing goes on regardless, and main asks once at the
    // end.
    bool failed = false;

    void byte(uint8_t b)
    {
        // The buffer is emptied as soon as it is full, so there is room for one more byte on each
        // entry.
        buf[len++] = b;
        if (len == sizeof buf)
            flush();
    }
    void bytes(const uint8_t *p, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            byte(p[i]);
    }
    // Has to run once after the last byte as well, or whatever is still in the buffer is lost.
    // write_image does this at its end.
    void flush()
    {
        if (mem)
            mem->insert(mem->end(), buf, buf + len);
        else if (std::fwrite(buf, 1, len, file) != len)
            failed = true;
        // Reset after a failed write too; otherwise the next byte would land behind the buffer.
        len = 0;
    }
};

void put(Sink &out, uint32_t v, unsigned width)
{
    // Writes the low byte first whatever the host's byte order: 0x1234 with width 2 gives 34 12.
    // The width must be at most 4, since v has 32 bits.
    for (unsigned k = 0; k < width; ++k)
        out.byte(uint8_t(v >> (8 * k)));
}

void put_chunk(Sink &out, const Chunk &c)
{
    switch (c.kind) {
    case Chunk::Kind::bytes:
        out.bytes(c.pattern.data(), c.pattern.size());
        break;
    case Chunk::Kind::repeat:
        // p runs through the pattern and wraps, so a count that is no multiple of the pattern's
        // length ends in the middle of it.
        for (uint64_t k = 0, p = 0; k < c.count; ++k) {
            out.byte(c.pattern[p]);
            if (++p == c.pattern.size())
                p = 0;
        }
        break;
    case Chunk::Kind::ramp:
        for (uint64_t k = 0; k < c.count; ++k)
            out.byte(uint8_t(c.first + k));
        break;
    }
}

// Settles the header fields and where every area and item lies.
outhead plan_layout(const Desc &d, Layout &lay)
{
    // An explicit size wins over the default of the narrow or wide layout, each of the three for
    // itself.
    lay.header_size = d.header_size.value_or(d.wide ? LF_HEADER_SIZE_WIDE : LF_HEADER_SIZE_NARROW);
    lay.symbol_size = d.symbol_size.value_or(d.wide ? LF_SYMBOL_SIZE_WIDE : LF_SYMBOL_SIZE_NARROW);
    lay.range_size = d.range_size.value_or(d.wide ? LF_RANGE_SIZE_WIDE : LF_RANGE_SIZE_NARROW);

    size_t nsect = d.sections.size();
    // The limit applies to a count derived from the sections. With nsect= the field no longer
    // depends on their number, so any number of them may be written.
    if (!d.h_nsect && nsect > (d.wide ? 0xFFFFu : 0xFFu))
        fail("%zu sections do not fit the %s section count", nsect, d.wide ? "16-bit" : "8-bit");
    if (!d.h_nname && d.symbols.size() > 0xFFFF)
        fail("%zu symbols do not fit the 16-bit symbol count (give header nname= to write them anyway)",
             d.symbols.size());

    // Summed in 64 bits, because several sections of nearly 4 GiB would wrap a 32-bit total before
    // the limit below could catch it.
    uint64_t contents = 0;
    for (const Section &s : d.sections)
        contents += s.stored;
    uint64_t strings = 0;
    // terminated adds one for the zero byte: AB takes three bytes, or two with noterm.
    for (const StringEntry &e : d.strings)
        strings += e.text.size() + e.terminated;
    uint64_t relocs = d.relocs + d.reloc_records.size();
    if (!d.h_nrelo && relocs > 0xFFFF)
        fail("%llu relocation records do not fit the 16-bit count", (unsigned long long)relocs);
    if (contents > 0xFFFFFFFFu || strings > 0xFFFFFFFFu)
        fail("area too large");

    outhead h{};
    uint16_t magic = d.magic.value_or(d.range_area ? LF_MAGIC_FORMAT | LF_MAGIC_RANGES : LF_MAGIC_FORMAT);
    h.magic = magic;
    // kind= replaces the whole word, including the target and the wide bit. The record sizes still
    // follow the layout line, so the two can be made to disagree.
    h.kind = d.kind.value_or(uint16_t((d.target << LF_KIND_TARGET_SHIFT) | (d.wide ? LF_KIND_WIDE : 0)));
    h.flags = d.flags;
    uint32_t count = d.h_nsect.value_or(uint32_t(nsect));
    // The cast keeps the low byte and byte7 takes the rest in a wide file: 300 sections are 0x12C,
    // stored as 0x2C here and 0x01 in byte7.
    h.nsect = uint8_t(count);
    h.byte7 = uint8_t(d.h_byte7.value_or(d.wide ? (count >> 8) & 0xFF : 0));
    h.nrelo = uint16_t(d.h_nrelo.value_or(uint32_t(relocs)));
    h.nname = uint16_t(d.h_nname.value_or(uint32_t(d.symbols.size())));
    h.ncontents = d.h_ncontents.value_or(uint32_t(contents));
    h.nstrings = d.h_nstrings.value_or(uint32_t(strings));
    h.extra = uint16_t(d.h_extra.value_or(0));

    // The areas as actually laid out (the header's counts may have been overridden).
    lf_areas &a = lay.areas;
    // Each area starts where the one before it ends, without padding, in the same order as
    // write_image writes them. With a 20-byte header, two 20-byte section records and 10 stored
    // bytes, contents starts at 60 and relocs at 70.
    a.sections = lay.header_size;
    a.contents = a.sections + uint64_t(nsect) * LF_SECTION_SIZE;
    a.relocs = a.contents + contents;
    a.symbols = a.relocs + relocs * LF_RELOC_SIZE;
    a.strings = a.symbols + uint64_t(d.symbols.size()) * lay.symbol_size;
    a.ranges = a.strings + strings;
    lay.data_at.clear();
    // Sections follow each other in description order. One without stored bytes gets the same
    // offset as the section after it.
    uint64_t pos = a.contents;
    for (const Section &s : d.sections) {
        lay.data_at.push_back(pos);
        pos += s.stored;
    }
    lay.name_at.clear();
    pos = a.strings;
    for (const StringEntry &e : d.strings) {
        lay.name_at.push_back(pos);
        pos += e.text.size() + e.terminated;
    }
    // Without a range area the end is simply the end of the strings.
    lay.end = a.ranges + (d.range_area ? LF_RANGE_HEAD_SIZE + d.ranges.size() * lay.range_size : 0);
    // Section and name offsets are written as 32-bit fields, so this limit is what makes the casts
    // in write_image lossless.
    if (lay.end > 0xFFFFFFFFu)
        fail("load file too large");
    return h;
}

void write_image(const Desc &d, const Layout &lay, const outhead &h, Sink &out)
{
    // The three flags follow the sizes, not d.wide, so a narrow layout with header=22 still gets
    // its extra field. The bytes written per record must add up to the sizes used in plan_layout.
    bool wide_header = lay.header_size == LF_HEADER_SIZE_WIDE;
    bool wide_symbols = lay.symbol_size == LF_SYMBOL_SIZE_WIDE;
    bool wide_ranges = lay.range_size == LF_RANGE_SIZE_WIDE;
    // Fields go out one by one rather than as a struct, so padding and byte order of the host do
    // not reach the file.
    put(out, h.magic, 2);
    put(out, h.kind, 2);
    put(out, h.flags, 2);
    put(out, h.nsect, 1);
    put(out, h.byte7, 1);
    put(out, h.nrelo, 2);
    put(out, h.nname, 2);
    put(out, h.ncontents, 4);
    put(out, h.nstrings, 4);
    if (wide_header)
        put(out, h.extra, 2);

    for (size_t k = 0; k < d.sections.size(); ++k) {
        const Section &s = d.sections[k];
        // Five 4-byte fields, 20 bytes, which LF_SECTION_SIZE has to match. offset= changes the
        // number in the record, but the bytes are stored at data_at all the same.
        put(out, s.start, 4);
        put(out, s.size.value_or(uint32_t(s.stored)), 4);
        put(out, s.offset.value_or(uint32_t(lay.data_at[k])), 4);
        put(out, s.filesize.value_or(uint32_t(s.stored)), 4);
        put(out, s.align, 4);
    }
    for (const Section &s : d.sections)
        for (const Chunk &c : s.chunks)
            put_chunk(out, c);
    for (size_t k = 0; k < size_t(d.relocs) * LF_RELOC_SIZE; ++k)
        out.byte(0);
    for (const auto &r : d.reloc_records)
        out.bytes(r.data(), r.size());

    // The external bit depends on the magic, so it is taken from the final header value, which a
    // "magic" line may have replaced.
    uint16_t ext = lf_external_bit(h.magic);
    for (const Symbol &s : d.symbols) {
        // A name offset counts from the start of the file, not from the start of the string area.
        uint32_t name = s.nameoff.value_or(s.has_name ? uint32_t(lay.name_at[s.string_index]) : 0);
        uint16_t type = s.type.value_or(uint16_t((s.kind << LF_TYPE_KIND_SHIFT) | (s.external ? ext : 0) |
                                                 (s.sect & LF_TYPE_SECTION_MASK)));
        put(out, name, 4);
        put(out, type, 2);
        put(out, s.desc, 2);
        put(out, s.value, 4);
        if (wide_symbols)
            put(out, s.code.value_or(s.sect), 2);
    }
    for (const StringEntry &e : d.strings) {
        out.bytes(reinterpret_cast<const uint8_t *>(e.text.data()), e.text.size());
        if (e.terminated)
            out.byte(0);
    }
    if (d.range_area) {
        put(out, d.rh[0], 2);
        put(out, d.rh[1], 2);
        put(out, d.rh_count.value_or(uint16_t(d.ranges.size())), 2);
        put(out, d.rh[3], 2);
        for (const Range &r : d.ranges) {
            // word and code are two separate fields that both default to the section code. The
            // second exists in 14-byte records only.
            put(out, r.word.value_or(r.sect), 2);
            put(out, r.word1, 2);
            put(out, r.start, 4);
            put(out, r.end, 4);
            if (wide_ranges)
                put(out, r.code.value_or(r.sect), 2);
        }
    }
    // Passes on the last, partly filled buffer. In the streaming case main reads the failed flag
    // after this.
    out.flush();
}

uint64_t resolve_offset(const Offset &o, const Desc &d, const Layout &lay)
{
    // A negative absolute offset turns into a huge unsigned value here, which apply_edits then
    // refuses as too large.
    if (o.label.empty())
        return uint64_t(o.delta);
    // parse_offset has made sure that the index is not negative for labels that take one, so the
    // cast is exact.
    auto index_in = [&](size_t n) {
        if (size_t(o.index) >= n)
            fail("\"@%s%ld\": there are only %zu", o.label.c_str(), o.index, n);
        return size_t(o.index);
    };
    uint64_t base = 0;
    const std::string &l = o.label;
    if (l == "header") base = 0;
    else if (l == "sections") base = lay.areas.sections;
    else if (l == "secrec") base = lay.areas.sections + index_in(d.sections.size()) * LF_SECTION_SIZE;
    else if (l == "contents") base = lay.areas.contents;
    else if (l == "data") base = lay.data_at[index_in(d.sections.size())];
    else if (l == "relocs") base = lay.areas.relocs;
    else if (l == "symbols") base = lay.areas.symbols;
    else if (l == "sym") base = lay.areas.symbols + index_in(d.symbols.size()) * lay.symbol_size;
    else if (l == "strings") base = lay.areas.strings;
    else if (l == "name") {
        // The index counts symbols, not string entries, so @name2 is the name of the third symbol
        // even when extra strings lie between.
        const Symbol &s = d.symbols[index_in(d.symbols.size())];
        if (!s.has_name)
            fail("\"@name%ld\": symbol %ld has no name", o.index, o.index);
        base = lay.name_at[s.string_index];
    } else if (l == "ranges") base = lay.areas.ranges;
    else if (l == "range")
        base = lay.areas.ranges + LF_RANGE_HEAD_SIZE + index_in(d.ranges.size()) * lay.range_size;
    else base = lay.end;
    // Signed, so that a negative distance reaching before the file shows up as a negative result.
    // @end-1 is the last byte of the planned file.
    int64_t r = int64_t(base) + o.delta;
    if (r < 0)
        fail("offset before the start of the file");
    return uint64_t(r);
}

// Labels keep their meaning from before the edits. After four bytes are inserted at @header,
// @contents still resolves to the old position, and @end to the planned end rather than the
// current one.
void apply_edits(std::vector<uint8_t> &img, const Desc &d, const Layout &lay)
{
    for (const Edit &e : d.edits) {
        g_line = e.line;
        if (e.kind == EditKind::append) {
            // Goes to the current end of the image, so after a truncate it lands at the shortened
            // end.
            img.insert(img.end(), e.bytes.begin(), e.bytes.end());
            continue;
        }
        uint64_t at = resolve_offset(e.at, d, lay);
        // Checked before any resize, so a mistyped offset ends in a message rather than in an
        // enormous allocation.
        if (at > 0xFFFFFFFFu)
            fail("offset too large");
        switch (e.kind) {
        case EditKind::truncate:
            // Shortens only; an offset at or past the end changes nothing.
            if (at < img.size())
                img.resize(size_t(at));
            break;
        case EditKind::patch:
            // A patch overwrites, and grows the image where it reaches past the end. Two bytes at
            // offset 12 of a 10-byte image give 14 bytes, with 10 and 11 set to zero.
            if (at + e.bytes.size() > img.size())
                img.resize(size_t(at + e.bytes.size()), 0);
            std::copy(e.bytes.begin(), e.bytes.end(), img.begin() + long(at));
            break;
        case EditKind::insert:
            // The gap is filled with zeros first, since insert() needs a position inside the image
            // or at its end. At exactly the end it works like append.
            if (at > img.size())
                img.resize(size_t(at), 0);
            img.insert(img.begin() + long(at), e.bytes.begin(), e.bytes.end());
            break;
        // Already handled before the switch; the case is here so that all kinds are listed.
        case EditKind::append: break;
        }
    }
}

}  // namespace

// Parses the whole description, plans the layout, applies any edits in memory, and only then opens
// the output. A faulty description therefore leaves an existing output file as it was.
int main(int argc, char **argv)
{
    tool_standard_options(g_cli, argc, argv);
    if (argc != 3)
        tool_usage_error(g_cli, argc < 3 ? "a description and an output file are needed"
                                         : "too many arguments");
    // Set before parsing, since fail() prints it.
    g_file = argv[1];
    std::FILE *in = tool_open_input(g_cli, argv[1]);
    if (!in)
        return 1;
    Desc d = parse_description(in);
    // getc returns EOF for a read error as well as for the end of the file, so the two are told
    // apart here, before a partial description is used.
    if (std::ferror(in)) {
        tool_error(g_cli, argv[1], "cannot read: %s", std::strerror(errno));
        return 1;
    }
    tool_close_input(in);

    Layout lay;
    outhead h = plan_layout(d, lay);

    bool to_stdout = std::strcmp(argv[2], "-") == 0;
    std::vector<uint8_t> img;
    // Allocated on the heap because the 64 KiB buffer is part of the object.
    std::unique_ptr<Sink> sink(new Sink);
    if (!d.edits.empty()) {   // edits need the whole file in memory, before anything is written
        sink->mem = &img;
        write_image(d, lay, h, *sink);
        apply_edits(img, d, lay);
    }
    // Opening with "wb" empties an existing file, so everything that can call fail() has to come
    // before this line.
    std::FILE *out = to_stdout ? stdout : std::fopen(argv[2], "wb");
    if (!out) {
        tool_error(g_cli, argv[2], "cannot create: %s", std::strerror(errno));
        return 1;
    }
    bool ok;
    if (d.edits.empty()) {    // stream: big fills never sit in memory
        sink->file = out;
        write_image(d, lay, h, *sink);
        ok = !sink->failed;
    } else {
        ok = std::fwrite(img.data(), 1, img.size(), out) == img.size();
    }
    // Data may still sit in the stream's buffer, so a full disk can show up first at this flush or
    // close. stdout is flushed but left open.
    if (!ok || (to_stdout ? std::fflush(out) : std::fclose(out)) != 0) {
        tool_error(g_cli, argv[2], "cannot write: %s", std::strerror(errno));
        // Leaves no partly written file behind. What already went to standard output cannot be
        // taken back.
        if (!to_stdout)
            std::remove(argv[2]);
        return 1;
    }
    return 0;
}
