// omfdump - prints an OMF-51 object module one record per line and checks it.
//
//   omfdump [-n] FILE      (FILE "-" reads the standard input)
//
// Each record's fields are decoded and its checksum is verified:
//
//   module-header "PROG" FF 00
//   scope block=0 "MAIN"
//   debug-items def=1: [00 42 0030 00 "COUNT"] [00 40 0100 00 "MAIN"]
//   debug-items def=3: [00 0100 12] [00 0104 13]
//   content seg=00 offset=0100 len=3: 01 02 03
//   module-end "PROG" 00 00 0F 00
//
// A symbol entry shows segment ID, information byte, offset, the byte after
// the offset and the name; a line entry shows segment ID, offset and the line
// number in decimal. Names are quoted; '"' and '\' are escaped, other bytes
// outside printable ASCII are shown as \xNN. Other record types are shown as
// "record type=XX:" and their bytes. With -n content records leave out their
// data. A record with a wrong checksum ends its line with " BAD-CHECKSUM";
// one whose fields overrun it is shown with " MALFORMED" and its raw bytes.
// Such records, a file that ends inside a record, and a file that cannot be
// read get "omfdump: FILE: message" on the standard error and status 1.
// The file is read one record at a time.
#include "toolcli.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const tool_cli g_cli = {
    "omfdump",
    "usage: omfdump [-n] [-v] FILE\n"
    "       omfdump --help | --version\n",
    "Prints the OMF-51 object module FILE (\"-\": standard input) one record per line, with\n"
    "its fields decoded, and checks every record's length and checksum.\n"
    "  -n  leave the data bytes out of content records\n"
    "  -v  explain each record on lines below it: scopes, symbols, lines and bytes in words\n"
    "The listing is described in omfdump(1).\n",
};

struct Record {
    uint8_t type;
    std::vector<uint8_t> body;  // the bytes after REC LEN, checksum excluded
    bool checksum_ok;
};

// Reads the fields of a record body from left to right; any overrun sets `bad`.
struct Fields {
    const std::vector<uint8_t> &b;
    size_t pos = 0;
    bool bad = false;

    bool left() const { return pos < b.size(); }
    unsigned byte()
    {
        if (pos >= b.size()) {
            bad = true;
            return 0;
        }
        return b[pos++];
    }
    unsigned word()
    {
        unsigned lo = byte();
        return lo | (byte() << 8);
    }
    std::string name()
    {
        unsigned n = byte();
        if (pos + n > b.size()) {
            bad = true;
            return std::string();
        }
        std::string s(b.begin() + static_cast<long>(pos), b.begin() + static_cast<long>(pos + n));
        pos += n;
        return s;
    }
};

std::string hex2(unsigned v)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X", v & 0xFF);
    return buf;
}

std::string hex4(unsigned v)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", v & 0xFFFF);
    return buf;
}

std::string quoted(const std::string &s) { return tool_quoted(s, true); }

std::string bytes_from(Fields &f)
{
    std::string out;
    while (f.left())
        out += " " + hex2(f.byte());
    return out;
}

// The explanation lines of -v: what a record is, and one line per debug item.
using Notes = std::vector<std::string>;

const char *usage_name(unsigned info)
{
    static const char *const names[8] = {"CODE", "XDATA", "DATA", "IDATA", "BIT", "NUMBER", "usage 6", "usage 7"};
    return names[info & 7];
}

const char *scope_name(unsigned block)
{
    switch (block) {
    case 0: return "module begins";
    case 1: return "do block begins";
    case 2: return "procedure begins";
    case 3: return "module ends";
    case 4: return "do block ends";
    case 5: return "procedure ends";
    default: return "scope";
    }
}

const char *items_name(unsigned def)
{
    switch (def) {
    case 0: return "local symbols";
    case 1: return "public symbols";
    case 2: return "segment symbols";
    case 3: return "line numbers";
    default: return "debug items of an unknown kind";
    }
}

std::string decode_debug_items(Fields &f, Notes &notes)
{
    unsigned def = f.byte();
    std::string out = "debug-items def=" + std::to_string(def) + ":";
    notes.push_back(items_name(def));
    while (f.left() && !f.bad) {
        if (def == 3) {
            unsigned seg = f.byte(), off = f.word(), line = f.word();
            out += " [" + hex2(seg) + " " + hex4(off) + " " + std::to_string(line) + "]";
            notes.push_back("  line " + std::to_string(line) + " at " + hex4(off));
        } else if (def <= 2) {
            unsigned seg = f.byte(), info = f.byte(), off = f.word(), pad = f.byte();
            std::string name = f.name();
            out += " [" + hex2(seg) + " " + hex2(info) + " " + hex4(off) + " " + hex2(pad) + " " +
                   quoted(name) + "]";
            notes.push_back("  " + quoted(name) + " at " + hex4(off) + ", " + usage_name(info) +
                            " (information byte " + hex2(info) + ")");
        } else {
            out += bytes_from(f);
        }
    }
    return out;
}

// Returns the record's line; `faulty` is set for a malformed record or a bad checksum.
std::string decode(const Record &r, bool with_data, bool &faulty, Notes &notes)
{
    Fields f{r.body};
    std::string out;
    switch (r.type) {
    case 0x02:
    case 0x04: {
        out = r.type == 0x02 ? "module-header " : "module-end ";
        std::string name = f.name();
        out += quoted(name);
        size_t fields_at = f.pos;
        out += bytes_from(f);
        if (r.type == 0x02)
            notes.push_back("module " + quoted(name) + " begins" +
                            (fields_at < r.body.size() ? ", translator ID " + hex2(r.body[fields_at]) : ""));
        else
            notes.push_back("module " + quoted(name) + " ends" +
                            (fields_at + 2 < r.body.size() ? ", register bank mask " + hex2(r.body[fields_at + 2]) : ""));
        break;
    }
    case 0x06: {
        unsigned seg = f.byte(), off = f.word();
        size_t n = f.pos <= r.body.size() ? r.body.size() - f.pos : 0;
        out = "content seg=" + hex2(seg) + " offset=" + hex4(off) + " len=" + std::to_string(n);
        notes.push_back(std::to_string(n) + (n == 1 ? " byte" : " bytes") + " at " + hex4(off) +
                        (n > 1 ? ".." + hex4(unsigned(off + n - 1)) : ""));
        if (with_data) {
            out += ":";
            out += bytes_from(f);
        }
        break;
    }
    case 0x10: {
        unsigned block = f.byte();
        std::string name = f.name();
        out = "scope block=" + std::to_string(block) + " " + quoted(name);
        notes.push_back(std::string(scope_name(block)) + ": " + quoted(name));
        if (f.left())
            f.bad = true;
        break;
    }
    case 0x12:
        out = decode_debug_items(f, notes);
        break;
    default:
        out = "record type=" + hex2(r.type) + ":";
        out += bytes_from(f);
        break;
    }
    if (f.bad) {
        notes.clear();
        Fields raw{r.body};
        out = "record type=" + hex2(r.type) + " MALFORMED:";
        out += bytes_from(raw);
    }
    if (!r.checksum_ok)
        out += " BAD-CHECKSUM";
    faulty = f.bad || !r.checksum_ok;
    return out;
}

enum class ReadResult { record, end, fault };

// Reads the next record: at the end of the file, end; inside a record, a message and fault.
ReadResult read_record(std::FILE *in, const char *path, uint64_t at, Record &r, std::vector<uint8_t> &raw)
{
    uint8_t head[3];
    size_t got = std::fread(head, 1, 3, in);
    if (got == 0 && !std::ferror(in))
        return ReadResult::end;
    size_t len = got == 3 ? size_t(head[1] | head[2] << 8) : 0;
    raw.resize(len);
    if (got < 3 || len == 0 || std::fread(raw.data(), 1, len, in) != len) {
        if (std::ferror(in))
            tool_error(g_cli, path, "cannot read: %s", std::strerror(errno));
        else if (got == 3 && len == 0)
            tool_error(g_cli, path, "record at offset %llu has length 0", (unsigned long long)at);
        else
            tool_error(g_cli, path, "the file ends inside the record at offset %llu", (unsigned long long)at);
        return ReadResult::fault;
    }
    unsigned sum = head[0] + head[1] + head[2];
    for (uint8_t b : raw)
        sum += b;
    r.type = head[0];
    r.body.assign(raw.begin(), raw.end() - 1);
    r.checksum_ok = (sum & 0xFF) == 0;
    return ReadResult::record;
}

}  // namespace

int main(int argc, char **argv)
{
    tool_standard_options(g_cli, argc, argv);
    bool flags[2] = {false, false};   // -n, -v
    const char *path = tool_flags_and_file(g_cli, argc, argv, "nv", flags);
    const bool with_data = !flags[0], explain = flags[1];
    std::FILE *in = tool_open_input(g_cli, path);
    if (!in)
        return 1;

    unsigned faulty_records = 0;
    uint64_t at = 0;
    Record r;
    std::vector<uint8_t> raw;
    Notes notes;
    ReadResult got;
    while ((got = read_record(in, path, at, r, raw)) == ReadResult::record) {
        bool faulty = false;
        notes.clear();
        std::string line = decode(r, with_data, faulty, notes);
        faulty_records += faulty;
        std::printf("%s\n", line.c_str());
        for (size_t k = 0; explain && k < notes.size(); ++k)
            std::printf("    # %s\n", notes[k].c_str());
        at += 3 + raw.size();
    }
    tool_close_input(in);
    if (faulty_records)
        tool_error(g_cli, path, "%u faulty record%s (marked BAD-CHECKSUM or MALFORMED)", faulty_records,
                   faulty_records == 1 ? "" : "s");
    if (std::fflush(stdout) != 0)
        return 1;
    return got == ReadResult::fault || faulty_records ? 1 : 0;
}
