// omfdump - prints an OMF-51 object file one record per line, for tests.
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
// one whose fields overrun it is shown with " MALFORMED" and its raw bytes; a
// file that ends inside a record gives "truncated record at offset N". Any of
// these makes the exit status 1; a file that cannot be read gives status 2.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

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

std::string quoted(const std::string &s)
{
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            out += "\\x" + hex2(c);
        }
    }
    return out + "\"";
}

std::string bytes_from(Fields &f)
{
    std::string out;
    while (f.left())
        out += " " + hex2(f.byte());
    return out;
}

std::string decode_debug_items(Fields &f)
{
    unsigned def = f.byte();
    std::string out = "debug-items def=" + std::to_string(def) + ":";
    while (f.left() && !f.bad) {
        if (def == 3) {
            unsigned seg = f.byte(), off = f.word(), line = f.word();
            out += " [" + hex2(seg) + " " + hex4(off) + " " + std::to_string(line) + "]";
        } else if (def <= 2) {
            unsigned seg = f.byte(), info = f.byte(), off = f.word(), pad = f.byte();
            std::string name = f.name();
            out += " [" + hex2(seg) + " " + hex2(info) + " " + hex4(off) + " " + hex2(pad) + " " +
                   quoted(name) + "]";
        } else {
            out += bytes_from(f);
        }
    }
    return out;
}

// Returns the record's line; `faulty` is set for a malformed record or a bad checksum.
std::string decode(const Record &r, bool with_data, bool &faulty)
{
    Fields f{r.body};
    std::string out;
    switch (r.type) {
    case 0x02:
    case 0x04:
        out = r.type == 0x02 ? "module-header " : "module-end ";
        out += quoted(f.name());  // (the fields are read in order, one statement each)
        out += bytes_from(f);
        break;
    case 0x06: {
        unsigned seg = f.byte(), off = f.word();
        size_t n = f.pos <= r.body.size() ? r.body.size() - f.pos : 0;
        out = "content seg=" + hex2(seg) + " offset=" + hex4(off) + " len=" + std::to_string(n);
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
        if (f.left())
            f.bad = true;
        break;
    }
    case 0x12:
        out = decode_debug_items(f);
        break;
    default:
        out = "record type=" + hex2(r.type) + ":";
        out += bytes_from(f);
        break;
    }
    if (f.bad) {
        Fields raw{r.body};
        out = "record type=" + hex2(r.type) + " MALFORMED:";
        out += bytes_from(raw);
    }
    if (!r.checksum_ok)
        out += " BAD-CHECKSUM";
    faulty = f.bad || !r.checksum_ok;
    return out;
}

}  // namespace

int main(int argc, char **argv)
{
    bool with_data = true;
    const char *path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-n") == 0)
            with_data = false;
        else if (!path)
            path = argv[i];
        else
            path = nullptr, i = argc;
    }
    if (!path) {
        std::fputs("usage: omfdump [-n] FILE\n", stderr);
        return 2;
    }
    std::FILE *in = std::strcmp(path, "-") == 0 ? stdin : std::fopen(path, "rb");
    if (!in) {
        std::fprintf(stderr, "omfdump: cannot open %s\n", path);
        return 2;
    }
    std::vector<uint8_t> file;
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0)
        file.insert(file.end(), chunk, chunk + got);

    int status = 0;
    size_t pos = 0;
    while (pos < file.size()) {
        if (file.size() - pos < 3) {
            std::printf("truncated record at offset %zu\n", pos);
            return 1;
        }
        size_t len = file[pos + 1] | (file[pos + 2] << 8);
        if (len == 0 || file.size() - pos - 3 < len) {
            std::printf("truncated record at offset %zu\n", pos);
            return 1;
        }
        unsigned sum = 0;
        for (size_t i = pos; i < pos + 3 + len; ++i)
            sum += file[i];
        Record r{file[pos],
                 std::vector<uint8_t>(file.begin() + static_cast<long>(pos + 3),
                                      file.begin() + static_cast<long>(pos + 3 + len - 1)),
                 (sum & 0xFF) == 0};
        bool faulty = false;
        std::string line = decode(r, with_data, faulty);
        if (faulty)
            status = 1;
        std::printf("%s\n", line.c_str());
        pos += 3 + len;
    }
    return status;
}
