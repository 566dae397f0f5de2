// ieeedump.cpp - prints an IEEE-695 object module one record per line and
// checks its structure.
//
//   ieeedump FILE      (FILE "-" reads the standard input)
//
// Each line is the record's file offset (6 hex digits) and its mnemonic
// (MB, AD, ASW, ASI, ST, SA, NN, ATN, TY, BB1, BE, LD, ME, ...) followed by
// its fields: numbers (decimal below 10, else hexadecimal with "0x"), names
// in double quotes, IEEE letters as the letter, expression operators as
// "+", "(" and ")", and LD data as hex bytes.
//
// Checks: each ASW record must hold the offset where its part really starts
// (0 for an empty part), and each block's size (the fixed number after the
// block type) must be the distance from its BB byte to the end of its BE
// record (a size 0 is accepted: the block was left unpatched). A failed
// check prints a line starting with "error:". The last line is
// "end 0x<size>: <n> errors".
//
// Exit status: 0 when every check passed; 1 when a check failed, the file
// cannot be read or holds a record this tool does not know (the dump stops
// there), each with "ieeedump: FILE: message" on the standard error.
#include "toolcli.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

const tool_cli g_cli = {
    "ieeedump",
    "usage: ieeedump [-v] FILE\n"
    "       ieeedump --help | --version\n",
    "Prints the IEEE-695 object module FILE (\"-\": standard input) one record per line, with\n"
    "its file offset, and checks that every ASW record points at its part and every block's\n"
    "size is its length.\n"
    "  -v  explain each record on a line below it, with names and sections by name\n"
    "The listing is described in ieeedump(1).\n",
};

struct Dump {
    std::vector<uint8_t> bytes;
    size_t pos = 0;
    std::string line;
    int errors = 0;
    bool explain = false;                                // -v
    std::string note;                                    // the explanation of the record
    std::unordered_map<uint64_t, std::string> names;     // NI and NN records: index -> name
    std::unordered_map<uint64_t, std::string> sections;  // ST records: index -> name
};

struct Malformed {
    size_t at;
    std::string what;
};

// Where each part really starts; -1 while not seen. Index = ASW number.
struct Parts {
    long start[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    long asw[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    long pending_nn = -1;   // offset of the last NN record, for the ATN that follows it
};

struct Block {
    size_t pos;
    uint64_t size;
    unsigned type;
};

std::string number_text(uint64_t v)
{
    char buf[32];
    if (v < 10)
        std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(v));
    else
        std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(v));
    return buf;
}

uint8_t peek(Dump &d)
{
    if (d.pos >= d.bytes.size())
        throw Malformed{d.pos, "record runs past the end of the file"};
    return d.bytes[d.pos];
}

uint8_t byte(Dump &d)
{
    uint8_t b = peek(d);
    d.pos++;
    return b;
}

bool is_number_start(uint8_t b) { return b <= 0x88; }

uint64_t number(Dump &d)
{
    const size_t at = d.pos;
    const uint8_t b = byte(d);
    if (b < 0x80)
        return b;
    if (b > 0x88)
        throw Malformed{at, "a number was expected"};
    uint64_t v = 0;
    for (int i = 0; i < b - 0x80; i++)
        v = (v << 8) | byte(d);
    return v;
}

void add(Dump &d, const std::string &text)
{
    d.line += ' ';
    d.line += text;
}

uint64_t add_number(Dump &d)
{
    uint64_t v = number(d);
    add(d, number_text(v));
    return v;
}

std::string quoted(const std::string &s) { return tool_quoted(s, false); }

std::string add_string(Dump &d)
{
    const size_t at = d.pos;
    const uint8_t n = byte(d);
    if (n >= 0x80)
        throw Malformed{at, "a name was expected"};
    std::string s;
    for (int i = 0; i < n; i++)
        s += char(byte(d));
    add(d, quoted(s));
    return s;
}

std::string letter_text(uint8_t b)
{
    return std::string(1, char(b & 0x7F));
}

std::string function_text(uint8_t b)
{
    switch (b) {
    case 0xA5: return "+";
    case 0xA6: return "-";
    case 0xBE: return "(";
    case 0xBF: return ")";
    default: return "fn" + number_text(b);
    }
}

// Numbers, letters and functions up to the next record.
std::vector<uint64_t> add_items(Dump &d)
{
    std::vector<uint64_t> numbers;
    while (d.pos < d.bytes.size() && d.bytes[d.pos] < 0xE0) {
        const uint8_t b = d.bytes[d.pos];
        if (is_number_start(b)) {
            numbers.push_back(add_number(d));
        } else if (b >= 0xC0) {
            add(d, letter_text(b));
            d.pos++;
        } else if (b >= 0xA0) {
            add(d, function_text(b));
            d.pos++;
        } else {
            throw Malformed{d.pos, "byte " + number_text(b) + " inside a record"};
        }
    }
    return numbers;
}

void type_record(Dump &d)
{
    add_number(d);                 // type index
    const uint8_t n = byte(d);     // 0xCE: the name follows
    add(d, letter_text(n));
    add_number(d);                 // name index
    const uint8_t letter = byte(d);
    add(d, std::string(1, char(letter)));
    auto at_record_end = [&] { return d.pos >= d.bytes.size() || d.bytes[d.pos] >= 0xE0; };
    switch (letter) {
    case 'S':
    case 'U':                      // size, then members: name, type, offset
        add_number(d);
        while (!at_record_end()) {
            add_string(d);
            add_number(d);
            add_number(d);
        }
        break;
    case 'N':                      // members: name, value
        while (!at_record_end()) {
            add_string(d);
            add_number(d);
        }
        break;
    case 'E':                      // 1, then member names
        add_number(d);
        while (!at_record_end())
            add_string(d);
        break;
    default:
        add_items(d);
        break;
    }
}

// The fields of a BB record after its type and size.
void block_fields(Dump &d, unsigned type)
{
    switch (type) {
    case 4:
    case 6:                        // name, frame size, type, start address
        add_string(d);
        add_number(d);
        add_number(d);
        add_number(d);
        break;
    case 10:                       // module name, tool name, 0
        add_string(d);
        add_string(d);
        add_items(d);
        break;
    case 11:                       // name, type, section index, start address
        add_string(d);
        add_items(d);
        break;
    default:                       // a name
        add_string(d);
        add_items(d);
        break;
    }
}

void check_block(Dump &d, std::vector<Block> &open, size_t at, size_t end)
{
    if (open.empty()) {
        std::printf("error: BE at 0x%zx closes no block\n", at);
        d.errors++;
        return;
    }
    const Block b = open.back();
    open.pop_back();
    const uint64_t length = end - b.pos;
    if (b.size != 0 && b.size != length) {
        std::printf("error: BB%u at 0x%zx: size 0x%llx, but the block is 0x%llx long\n", b.type,
                    b.pos, static_cast<unsigned long long>(b.size),
                    static_cast<unsigned long long>(length));
        d.errors++;
    }
}

void note_start(Parts &parts, int part, long pos)
{
    if (parts.start[part] < 0)
        parts.start[part] = pos;
}

const char *part_names[8] = {"AD extension", "environment", "section", "external",
                             "debug information", "data", "trailer", "module end"};

// A name index or section index as the explanations show it: the name, quoted, when known.
std::string named(const std::unordered_map<uint64_t, std::string> &m, uint64_t i, const char *what)
{
    auto it = m.find(i);
    if (it == m.end() || it->second.empty())
        return std::string(what) + " " + number_text(i);
    return std::string(what) + " " + quoted(it->second);
}

// The fields of the record's line after its mnemonic and first field.
std::string rest_of_line(const Dump &d, size_t fields_before)
{
    size_t at = 0;
    for (size_t k = 0; k <= fields_before + 1 && at != std::string::npos; ++k)
        at = d.line.find(' ', at + 1);
    return at == std::string::npos ? std::string() : d.line.substr(at + 1);
}

// The variable attributes the formatter writes, by number.
const char *attribute_name(uint64_t a)
{
    switch (a) {
    case 1: return " (automatic variable: stack offset)";
    case 3: return " (static variable or label)";
    case 4: return " (external function)";
    case 5: return " (external variable)";
    case 7: return " (line number)";
    case 8: return " (global variable)";
    case 12: return " (memory-space variable)";
    case 19: return " (public address)";
    default: return "";
    }
}

const char *block_name(unsigned type)
{
    switch (type) {
    case 1: return "type definitions of the module";
    case 2: return "global type definitions";
    case 3: return "high-level module";
    case 4: return "global function";
    case 5: return "source file and its line numbers";
    case 6: return "local function";
    case 10: return "assembler module";
    case 11: return "module section";
    default: return "block";
    }
}

// The explanation of an AS record: what the value is, for letter `what`, from its numbers.
void explain_assignment(Dump &d, uint8_t what, const std::vector<uint64_t> &v)
{
    if (v.empty())
        return;
    const std::string value = rest_of_line(d, 1);
    switch (what) {
    case 0xD7:
        d.note = v.size() < 2 || v[0] >= 8 ? "part position"
                 : v[1] == 0 ? std::string("the ") + part_names[v[0]] + " part is empty"
                             : std::string("the ") + part_names[v[0]] + " part starts at " + number_text(v[1]);
        break;
    case 0xC9: d.note = "value of the public " + named(d.names, v[0], "name") + ": " + value; break;
    case 0xCE: d.note = "value of " + named(d.names, v[0], "name") + ": " + value; break;
    case 0xD3: d.note = "size of " + named(d.sections, v[0], "section") + ": " + value; break;
    case 0xCC: d.note = "address of " + named(d.sections, v[0], "section") + ": " + value; break;
    case 0xD0: d.note = "the data that follows is loaded at " + value; break;
    case 0xC7: d.note = "start address: " + rest_of_line(d, 0); break;
    default: break;
    }
}

// One record at d.pos; false after the module end.
bool record(Dump &d, Parts &parts, std::vector<Block> &open)
{
    const size_t at = d.pos;
    const uint8_t head = byte(d);
    char offset[32];
    std::snprintf(offset, sizeof offset, "%06zx", at);
    d.line = offset;
    d.note.clear();
    bool more = true;
    bool closes_block = false;
    switch (head) {
    case 0xE0:
        d.line += " MB";
        d.note = "module begin: processor " + quoted(add_string(d));
        d.note += ", module " + quoted(add_string(d));
        break;
    case 0xEC:
        d.line += " AD";
        if (const std::vector<uint64_t> v = add_items(d); v.size() >= 2)
            d.note = "address descriptor: " + std::to_string(v[0]) + " bits per address unit, " +
                     std::to_string(v[1]) + " units per address";
        break;
    case 0xE2: {
        const uint8_t what = byte(d);
        d.line += " AS" + letter_text(what);
        const std::vector<uint64_t> v = add_items(d);
        if (what == 0xD7 && v.size() == 2 && v[0] < 8)
            parts.asw[v[0]] = long(v[1]);
        if (what == 0xC7)
            note_start(parts, 6, long(at));
        explain_assignment(d, what, v);
        break;
    }
    case 0xE6: {
        note_start(parts, 2, long(at));
        d.line += " ST";
        const uint64_t index = add_number(d);
        std::string letters;
        while (peek(d) >= 0xC0 && peek(d) < 0xE0) {
            letters += letter_text(peek(d));
            add(d, letter_text(peek(d)));
            d.pos++;
        }
        d.sections[index] = add_string(d);
        add_items(d);
        d.note = "section " + number_text(index) + " is " + quoted(d.sections[index]) + ", type " + letters;
        break;
    }
    case 0xE7:
        d.line += " SA";
        if (const std::vector<uint64_t> v = add_items(d); !v.empty())
            d.note = "alignment of " + named(d.sections, v[0], "section") + ": " + rest_of_line(d, 1);
        break;
    case 0xE5:
        note_start(parts, 5, long(at));
        d.line += " SB";
        if (const std::vector<uint64_t> v = add_items(d); !v.empty())
            d.note = "the data of " + named(d.sections, v[0], "section") + " follows";
        break;
    case 0xED: {
        d.line += " LD";
        const uint8_t n = byte(d);
        add(d, number_text(n));
        for (int i = 0; i < n; i++) {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%02x", byte(d));
            add(d, buf);
        }
        d.note = std::to_string(n) + (n == 1 ? " byte" : " bytes") + " of data";
        break;
    }
    case 0xE8: {
        note_start(parts, 3, long(at));
        d.line += " NI";
        const uint64_t n = add_number(d);
        d.names[n] = add_string(d);
        d.note = "public name " + number_text(n) + ": " + quoted(d.names[n]);
        break;
    }
    case 0xF0: {
        parts.pending_nn = long(at);
        d.line += " NN";
        const uint64_t n = add_number(d);
        d.names[n] = add_string(d);
        d.note = d.names[n].empty() ? "name " + number_text(n) + ", without text" : "name " + number_text(n) + ": " + quoted(d.names[n]);
        break;
    }
    case 0xF1: {
        const uint8_t what = byte(d);
        d.line += " AT" + letter_text(what);
        const std::vector<uint64_t> v = add_items(d);
        // The AD extension part and the environment part each start with the
        // NN record that their first ATN record describes.
        if (what == 0xCE && v.size() >= 3 && parts.pending_nn >= 0) {
            if (v[2] == 38)
                note_start(parts, 0, parts.pending_nn);
            if (v[2] == 53)
                note_start(parts, 1, parts.pending_nn);
        }
        if (v.size() >= 3 && (what == 0xC9 || what == 0xCE))
            d.note = "attribute " + number_text(v[2]) + attribute_name(v[2]) + " of " +
                     std::string(what == 0xC9 ? "the public " : "") + named(d.names, v[0], "name");
        break;
    }
    case 0xF2:
        d.line += " TY";
        type_record(d);
        break;
    case 0xF8: {
        note_start(parts, 4, long(at));
        const uint8_t type = byte(d);
        const uint64_t size = number(d);
        d.line += " BB" + std::to_string(type);
        add(d, "size=" + number_text(size));
        open.push_back({at, size, type});
        block_fields(d, type);
        d.note = std::string("begin block: ") + block_name(type);
        break;
    }
    case 0xF9:
        d.line += " BE";
        add_items(d);
        closes_block = true;
        d.note = open.empty() ? "block end" : std::string("end of the block: ") + block_name(open.back().type);
        break;
    case 0xE1:
        note_start(parts, 7, long(at));
        d.line += " ME";
        d.note = "module end";
        more = false;
        break;
    default:
        throw Malformed{at, "unknown record " + number_text(head)};
    }
    std::printf("%s\n", d.line.c_str());
    if (d.explain && !d.note.empty())
        std::printf("       # %s\n", d.note.c_str());
    if (closes_block)
        check_block(d, open, at, d.pos);
    return more;
}



void check_parts(Dump &d, const Parts &parts)
{
    for (int k = 0; k < 8; k++) {
        if (parts.asw[k] < 0) {
            std::printf("error: no ASW%d record\n", k);
            d.errors++;
            continue;
        }
        const long want = parts.start[k] < 0 ? 0 : parts.start[k];
        if (parts.asw[k] != want) {
            if (parts.start[k] < 0)
                std::printf("error: ASW%d is 0x%lx, but the %s part is empty\n", k, parts.asw[k],
                            part_names[k]);
            else
                std::printf("error: ASW%d is 0x%lx, but the %s part starts at 0x%lx\n", k,
                            parts.asw[k], part_names[k], want);
            d.errors++;
        }
    }
}

}  // namespace

int main(int argc, char **argv)
{
    tool_standard_options(g_cli, argc, argv);
    Dump d;
    const char *path = tool_flags_and_file(g_cli, argc, argv, "v", &d.explain);
    std::FILE *in = tool_open_input(g_cli, path);
    if (!in)
        return 1;
    uint8_t chunk[1 << 16];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0)
        d.bytes.insert(d.bytes.end(), chunk, chunk + got);
    bool unreadable = std::ferror(in);
    tool_close_input(in);
    if (unreadable) {
        tool_error(g_cli, path, "cannot read: %s", std::strerror(errno));
        return 1;
    }
    Parts parts;
    std::vector<Block> open;
    try {
        while (d.pos < d.bytes.size() && record(d, parts, open)) {
        }
    } catch (const Malformed &m) {
        if (!d.line.empty())
            std::printf("%s\n", d.line.c_str());
        std::fflush(stdout);
        tool_error(g_cli, path, "at 0x%zx: %s", m.at, m.what.c_str());
        return 1;
    }
    if (d.pos < d.bytes.size()) {
        std::printf("error: %zu bytes after the module end\n", d.bytes.size() - d.pos);
        d.errors++;
    }
    for (const Block &b : open) {
        std::printf("error: BB%u at 0x%zx is never closed\n", b.type, b.pos);
        d.errors++;
    }
    check_parts(d, parts);
    std::printf("end 0x%zx: %d errors\n", d.bytes.size(), d.errors);
    if (std::fflush(stdout) != 0)
        return 1;
    if (d.errors)
        tool_error(g_cli, path, "%d error%s (the lines that start with \"error:\")", d.errors, d.errors == 1 ? "" : "s");
    return d.errors ? 1 : 0;
}
