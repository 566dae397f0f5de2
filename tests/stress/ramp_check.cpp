// ramp_check - checks a formatter's output for one section whose stored bytes count up
// from 0 (wrapping at 0xFF), as `ldgen`'s "ramp COUNT" writes them.
//
//   ramp_check ihex|srec|omf|ieee FILE COUNT
//
// The output is read as a stream, so files of any size can be checked in little memory.
// For every format the data bytes, in file order, must be 0, 1, 2, ... (low 8 bits), COUNT of
// them in all, and each data record must sit at the address its first byte belongs to:
//   ihex  every line well formed with a correct checksum; data address = extended segment
//         (type 02) * 16 + record address, modulo 1 MiB; the end of file record comes last;
//   srec  S0 first, then S1/S2/S3 records with correct checksums, address modulo the address
//         width; the termination record of the matching type comes last;
//   omf   every record's checksum; content records (type 06) carry the offset as the low 16
//         bits of the address; the module header comes first, the module end last;
//   ieee  the data part (found through the ASW records of part 5 and 6) holds only section
//         selection, address and LD records; the file ends with ME.
// Prints "ramp_check: COUNT bytes ok" and exits 0, or prints the first fault and exits 1.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Check {
    FILE *in = nullptr;
    uint64_t want = 0;    // COUNT from the command line
    uint64_t seen = 0;    // data bytes checked so far
    uint64_t offset = 0;  // bytes read from the file
    long line = 0;
};

[[noreturn]] void fail(const Check &c, const std::string &what) {
    if (c.line > 0)
        std::printf("ramp_check: line %ld: %s\n", c.line, what.c_str());
    else
        std::printf("ramp_check: offset 0x%llx: %s\n", static_cast<unsigned long long>(c.offset),
                    what.c_str());
    std::exit(1);
}

// One data byte of the stream; `address` is where the record puts it, `mask` the address width.
void data_byte(Check &c, unsigned value, uint64_t address, uint64_t mask) {
    if (c.seen >= c.want) fail(c, "more data bytes than the section holds");
    if (value != (c.seen & 0xFF)) fail(c, "data byte " + std::to_string(c.seen) + " is wrong");
    if (address != (c.seen & mask)) fail(c, "data byte " + std::to_string(c.seen) + " at a wrong address");
    ++c.seen;
}

int get(Check &c) {
    int ch = getc_unlocked(c.in);
    if (ch != EOF) ++c.offset;
    return ch;
}

int need(Check &c) {
    int ch = get(c);
    if (ch == EOF) fail(c, "unexpected end of file");
    return ch;
}

// ---- text formats: a line of hex digit pairs after a lead-in ----

int hex_digit(int ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;  // lower case digits are not written by the formatters
}

// Reads one line: its lead character must be `lead`, the character after it is returned in
// `type` when `typed` is set, the rest are digit pairs read into `bytes` (at most 300).
void read_hex_line(Check &c, char lead, bool typed, int &type, uint8_t *bytes, size_t &n) {
    ++c.line;
    if (need(c) != lead) fail(c, std::string("a record must start with '") + lead + "'");
    if (typed) type = need(c);
    n = 0;
    for (;;) {
        int hi = need(c);
        if (hi == '\n') return;
        int lo = need(c);
        int a = hex_digit(hi), b = hex_digit(lo);
        if (a < 0 || b < 0 || n == 300) fail(c, "bad hex digits");
        bytes[n++] = static_cast<uint8_t>(a << 4 | b);
    }
}

void check_ihex(Check &c) {
    uint8_t r[300];
    size_t n;
    uint64_t segment = 0;
    int unused;
    for (;;) {
        read_hex_line(c, ':', false, unused, r, n);
        if (n < 5 || r[0] != n - 5) fail(c, "byte count does not match the record");
        unsigned sum = 0;
        for (size_t i = 0; i < n; ++i) sum += r[i];
        if (sum & 0xFF) fail(c, "bad checksum");
        unsigned address = r[1] << 8 | r[2];
        switch (r[3]) {
        case 0:
            for (size_t i = 0; i < r[0]; ++i)
                data_byte(c, r[4 + i], (segment * 16 + ((address + i) & 0xFFFF)) & 0xFFFFF, 0xFFFFF);
            break;
        case 2:
            if (r[0] != 2) fail(c, "extended segment record of wrong length");
            segment = r[4] << 8 | r[5];
            break;
        case 1:
            if (n != 5 || address != 0) fail(c, "malformed end of file record");
            if (get(c) != EOF) fail(c, "records after the end of file record");
            return;
        default:
            fail(c, "unexpected record type");
        }
    }
}

void check_srec(Check &c) {
    uint8_t r[300];
    size_t n;
    int data_type = 0;
    for (;;) {
        int type;
        read_hex_line(c, 'S', true, type, r, n);
        type -= '0';
        if (type < 0 || type > 9) fail(c, "bad record type");
        if (n < 1 || r[0] != n - 1) fail(c, "byte count does not match the record");
        unsigned sum = 0;
        for (size_t i = 0; i + 1 < n; ++i) sum += r[i];
        if (((~sum) & 0xFF) != r[n - 1]) fail(c, "bad checksum");
        if ((type == 0) != (c.line == 1)) fail(c, "the S0 record must come first, and only there");
        if (type == 0) continue;
        if (type >= 1 && type <= 3) {
            if (data_type && type != data_type) fail(c, "data records of mixed types");
            data_type = type;
            size_t width = type + 1;
            if (n < width + 2) fail(c, "record too short for its address");
            uint64_t address = 0;
            for (size_t i = 0; i < width; ++i) address = address << 8 | r[1 + i];
            uint64_t mask = (uint64_t(1) << (8 * width)) - 1;
            for (size_t i = 1 + width; i + 1 < n; ++i)
                data_byte(c, r[i], (address + (i - 1 - width)) & mask, mask);
            continue;
        }
        if (type >= 7 && data_type && type != 10 - data_type) fail(c, "termination record of the wrong type");
        if (type < 7) fail(c, "unexpected record type");
        if (get(c) != EOF) fail(c, "records after the termination record");
        return;
    }
}

void check_omf(Check &c) {
    bool first = true;
    for (;;) {
        int type = get(c);
        if (type == EOF) fail(c, "no module end record");
        unsigned length = need(c);
        length |= need(c) << 8;
        if (length == 0) fail(c, "record of length 0");
        unsigned sum = type + (length & 0xFF) + (length >> 8);
        static uint8_t body[65536];
        for (unsigned i = 0; i < length; ++i) sum += body[i] = static_cast<uint8_t>(need(c));
        if (sum & 0xFF) fail(c, "bad checksum");
        if (first && type != 0x02) fail(c, "the module header must come first");
        first = false;
        if (type == 0x06) {
            if (length < 4) fail(c, "content record too short");
            unsigned address = body[1] | body[2] << 8;
            for (unsigned i = 3; i + 1 < length; ++i)
                data_byte(c, body[i], (address + (i - 3)) & 0xFFFF, 0xFFFF);
        } else if (type == 0x04) {
            if (get(c) != EOF) fail(c, "records after the module end");
            return;
        }
    }
}

// An IEEE-695 number: a byte below 0x80, or 0x80 + n followed by n bytes, high byte first.
uint64_t ieee_number(Check &c) {
    int lead = need(c);
    if (lead < 0x80) return lead;
    int n = lead - 0x80;
    if (n > 8) fail(c, "number too long");
    uint64_t v = 0;
    while (n-- > 0) v = v << 8 | need(c);
    return v;
}

void skip_ieee_name(Check &c) {
    int n = need(c);
    if (n > 127) fail(c, "long names are not expected here");
    while (n-- > 0) need(c);
}

void check_ieee(Check &c) {
    // MB processor module, AD, then the ASW table.
    if (need(c) != 0xE0) fail(c, "no MB record");
    skip_ieee_name(c);
    skip_ieee_name(c);
    if (need(c) != 0xEC) fail(c, "no AD record");
    ieee_number(c);
    ieee_number(c);
    if (need(c) < 0xC1) fail(c, "AD record without its byte order letter");
    uint64_t part[8] = {};
    for (int i = 0; i < 8; ++i) {
        if (need(c) != 0xE2 || need(c) != 0xD7) fail(c, "no ASW record");
        uint64_t number = ieee_number(c);
        if (number != static_cast<uint64_t>(i)) fail(c, "ASW records out of order");
        part[i] = ieee_number(c);
    }
    if (part[5] == 0 || part[6] <= part[5]) fail(c, "no data part");
    while (c.offset < part[5]) need(c);
    if (c.offset != part[5]) fail(c, "data part offset inside a record");
    uint64_t address = 0;
    while (c.offset < part[6]) {
        int lead = need(c);
        if (lead == 0xE5) {  // SB: section selection
            ieee_number(c);
        } else if (lead == 0xE2) {  // assignment of a number to a letter variable (ASP, ASL, ...)
            need(c);
            ieee_number(c);
            address = ieee_number(c);
        } else if (lead == 0xED) {  // LD: data bytes
            int n = need(c);
            for (int i = 0; i < n; ++i) data_byte(c, need(c), address + c.seen, UINT64_MAX);
        } else {
            fail(c, "unexpected record in the data part");
        }
    }
    if (c.offset != part[6]) fail(c, "record runs over the end of the data part");
    int last = EOF, ch;
    while ((ch = get(c)) != EOF) last = ch;
    if (last != 0xE1) fail(c, "the module does not end with ME");
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: ramp_check ihex|srec|omf|ieee FILE COUNT\n");
        return 2;
    }
    Check c;
    c.want = std::strtoull(argv[3], nullptr, 0);
    c.in = std::fopen(argv[2], "rb");
    if (!c.in) {
        std::fprintf(stderr, "ramp_check: cannot open %s\n", argv[2]);
        return 2;
    }
    static char buffer[1 << 20];
    std::setvbuf(c.in, buffer, _IOFBF, sizeof buffer);
    std::string format = argv[1];
    if (format == "ihex") check_ihex(c);
    else if (format == "srec") check_srec(c);
    else if (format == "omf") check_omf(c);
    else if (format == "ieee") check_ieee(c);
    else {
        std::fprintf(stderr, "ramp_check: unknown format %s\n", argv[1]);
        return 2;
    }
    if (c.seen != c.want) {
        c.line = 0;
        fail(c, "only " + std::to_string(c.seen) + " of " + std::to_string(c.want) + " data bytes");
    }
    std::printf("ramp_check: %llu bytes ok\n", static_cast<unsigned long long>(c.seen));
    return 0;
}
