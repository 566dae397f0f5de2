// loadfile.cpp - the field-width reader and the record-kind names of the load file.
#include "loadfile.h"

#include <climits>
#include <cstring>
#include <sys/stat.h>

// Serves both directions of lookup by linear search, so names and kinds should each stay unique:
// of two equal entries, only the first would be found.
const lf_kind_name lf_kind_names[] = {
    {"symbol", LF_REC_SYMBOL},           {"section", LF_REC_SECTION},
    {"line", LF_REC_LINE},               {"module", LF_REC_MODULE},
    {"array", LF_REC_ARRAY},             {"auto", LF_REC_AUTO},
    {"bitfield", LF_REC_BITFIELD},       {"procattr", LF_REC_PROC_ATTR},
    {"block", LF_REC_BLOCK},             {"member0a", LF_REC_MEMBER_0A},
    {"var0c", LF_REC_VAR_0C},            {"typedef", LF_REC_TYPEDEF},
    {"enum", LF_REC_ENUM},               {"blockend", LF_REC_BLOCK_END},
    {"procend", LF_REC_PROC_END},        {"structend", LF_REC_STRUCT_END},
    {"member13", LF_REC_MEMBER_13},      {"member14", LF_REC_MEMBER_14},
    {"global", LF_REC_GLOBAL},           {"member", LF_REC_MEMBER},
    {"static", LF_REC_STATIC},           {"typef", LF_REC_TYPE_F},
    {"unionend", LF_REC_UNION_END},      {"label", LF_REC_LABEL},
    {"include", LF_REC_INCLUDE},         {"lowerbound", LF_REC_LOWER_BOUND},
    {"localstatic", LF_REC_LOCAL_STATIC}, {"enummember", LF_REC_ENUM_MEMBER},
    {"param", LF_REC_PARAM},             {"paramtype", LF_REC_PARAM_TYPE},
    {"proc", LF_REC_PROC},               {"pointer", LF_REC_POINTER},
    {"struct", LF_REC_STRUCT},           {"member2b", LF_REC_MEMBER_2B},
    {"types", LF_REC_TYPE_S},            {"basic", LF_REC_BASIC},
    {"subrange", LF_REC_SUBRANGE},       {"upperbound", LF_REC_UPPER_BOUND},
    {"var35", LF_REC_VAR_35},            {"var36", LF_REC_VAR_36},
    {"proctype", LF_REC_PROC_TYPE},      {"external", LF_REC_EXTERNAL},
    {"union", LF_REC_UNION},             {"var3c", LF_REC_VAR_3C},
    {"var3d", LF_REC_VAR_3D},            {"reglocal", LF_REC_REGISTER_LOCAL},
    {"typef42", LF_REC_TYPE_F_42},       {"arraya", LF_REC_ARRAY_A},
    {"membergroup", LF_REC_MEMBER_GROUP}, {"types45", LF_REC_TYPE_S_45},
    {"debugheader", LF_REC_DEBUG_HEADER}, {"language", LF_REC_LANGUAGE},
    {"register", LF_REC_REGISTER},       {"includeend", LF_REC_INCLUDE_END},
    {"localstatic59", LF_REC_LOCAL_STATIC_59}, {"memspacevalue", LF_REC_MEMSPACE_VALUE},
    {"memspacename", LF_REC_MEMSPACE_NAME}, {"modsectstart", LF_REC_MODSECT_START},
    {"modsectend", LF_REC_MODSECT_END},  {"memspace", LF_REC_MEMSPACE},
    {"frame", LF_REC_FRAME},             {"stackadj60", LF_REC_STACK_ADJ_60},
    {"stackadj61", LF_REC_STACK_ADJ_61},
};
const size_t lf_kind_name_count = sizeof lf_kind_names / sizeof lf_kind_names[0];

// Returns nullptr for a kind without an entry, so the result needs a check before it is printed.
const char *lf_kind_to_name(unsigned kind)
{
    for (size_t i = 0; i < lf_kind_name_count; ++i)
        if (lf_kind_names[i].kind == kind)
            return lf_kind_names[i].name;
    return nullptr;
}

// The match is exact, including case; -1 means that no entry has the name.
int lf_kind_from_name(const char *name)
{
    for (size_t i = 0; i < lf_kind_name_count; ++i)
        if (std::strcmp(lf_kind_names[i].name, name) == 0)
            return lf_kind_names[i].kind;
    return -1;
}

// Doubles as the validity check for the other readers. "1224" gives 1 + 2 + 2 + 4 = 9 and an empty
// string gives 0; another character, or more than LF_MAX_FIELDS of them, gives -1.
long lf_width_bytes(const char *widths)
{
    long total = 0;
    size_t n = 0;
    for (const char *p = widths; *p; ++p, ++n) {
        if (n == LF_MAX_FIELDS)
            return -1;
        if (*p != '1' && *p != '2' && *p != '4')
            return -1;
        total += *p - '0';
    }
    return total;
}

// The widths are checked as a whole before anything is stored, so a bad string leaves fields
// untouched. The caller provides as many bytes as lf_width_bytes reports and one output slot per
// width character.
lf_read_status lf_decode_fields(const uint8_t *bytes, const char *widths, uint32_t *fields)
{
    if (lf_width_bytes(widths) < 0)
        return lf_read_status::bad_width;
    for (const char *p = widths; *p; ++p) {
        unsigned width = unsigned(*p - '0');
        uint32_t v = 0;
        // The lowest byte comes first: 34 12 with width 2 becomes 0x1234. The cast comes before
        // the shift because a byte of 0x80 or more shifted by 24 would not fit an int.
        for (unsigned i = 0; i < width; ++i)
            v |= uint32_t(bytes[i]) << (8 * i);
        bytes += width;
        *fields++ = v;
    }
    return lf_read_status::ok;
}

lf_read_status lf_read_fields(std::FILE *f, const char *widths, uint32_t *fields)
{
    long n = lf_width_bytes(widths);
    if (n < 0)
        return lf_read_status::bad_width;
    // Large enough for the longest valid string, with each field 4 bytes wide.
    uint8_t buf[4 * LF_MAX_FIELDS];
    // A read error and a short record are both reported as eof. The fields stay unset, but the
    // file position may have moved.
    if (std::fread(buf, 1, size_t(n), f) != size_t(n))
        return lf_read_status::eof;
    return lf_decode_fields(buf, widths, fields);
}

// Expects nine decoded values in file order and narrows each to its member's width. The extra word
// is stored as 0 unless with_extra is set, whatever the caller passed.
outhead lf_header_from_fields(const uint32_t *f, bool with_extra, uint16_t extra)
{
    outhead h{};
    h.magic = uint16_t(f[0]);
    h.kind = uint16_t(f[1]);
    h.flags = uint16_t(f[2]);
    h.nsect = uint8_t(f[3]);
    h.byte7 = uint8_t(f[4]);
    h.nrelo = uint16_t(f[5]);
    h.nname = uint16_t(f[6]);
    h.ncontents = f[7];
    h.nstrings = f[8];
    h.extra = with_extra ? extra : 0;
    return h;
}

outsect lf_section_from_fields(const uint32_t *f)
{
    // Filled by position, so the order of the members in outsect must match the order of the
    // fields.
    return outsect{f[0], f[1], f[2], f[3], f[4]};
}

outname lf_symbol_from_fields(const uint32_t *f, bool wide)
{
    outname s{};
    s.name = f[0];
    s.type = uint16_t(f[1]);
    s.desc = uint16_t(f[2]);
    s.value = f[3];
    // The narrow form packs the section into the type word, and f[4] is not read, so four values
    // suffice. The type member keeps its section bits in both forms.
    s.sect = wide ? uint16_t(f[4]) : uint16_t(s.type & LF_TYPE_SECTION_MASK);
    return s;
}

range_head lf_range_head_from_fields(const uint32_t *f)
{
    return range_head{uint16_t(f[0]), uint16_t(f[1]), uint16_t(f[2]), uint16_t(f[3])};
}

// Follows the same scheme as lf_symbol_from_fields: a fifth value when wide, otherwise the masked
// bits of the first word, which is also kept whole.
range_record lf_range_from_fields(const uint32_t *f, bool wide)
{
    range_record r{};
    r.sect_word = uint16_t(f[0]);
    r.word1 = uint16_t(f[1]);
    r.start = f[2];
    r.end = f[3];
    r.sect = wide ? uint16_t(f[4]) : uint16_t(r.sect_word & LF_TYPE_SECTION_MASK);
    return r;
}

// Each area starts where the previous one ends. With symbols at 1000, 3 names and a symbol_size of
// 12, the strings start at 1036; 20 string bytes put the ranges at 1056. Nothing here compares the
// offsets with the file's length.
lf_areas lf_compute_areas(const outhead &h, unsigned header_size, unsigned section_count,
                          unsigned symbol_size)
{
    lf_areas a{};
    a.sections = header_size;
    // Widened before multiplying, so that large counts do not wrap at 32 bits.
    a.contents = a.sections + uint64_t(section_count) * LF_SECTION_SIZE;
    a.relocs = a.contents + h.ncontents;
    a.symbols = a.relocs + uint64_t(h.nrelo) * LF_RELOC_SIZE;
    a.strings = a.symbols + uint64_t(h.nname) * symbol_size;
    a.ranges = a.strings + h.nstrings;
    return a;
}

// Device and inode together identify a file, so different paths and hard links to it still match.
// Other kinds, such as a terminal or /dev/null, never count as the same and may serve as both
// input and output.
static bool same_regular_file(const struct stat &in, const struct stat &out)
{
    return S_ISREG(in.st_mode) && in.st_dev == out.st_dev && in.st_ino == out.st_ino;
}

bool lf_output_fd_is_input(int output_fd, const struct stat &in)
{
    struct stat out;
    return fstat(output_fd, &out) == 0 && same_regular_file(in, out);
}

// Works on the path, so it can be asked before the output is opened and truncated. An output that
// does not exist yet gives false.
bool lf_output_is_input(const char *output, const struct stat &in)
{
    struct stat out;
    return stat(output, &out) == 0 && same_regular_file(in, out);
}

bool lf_output_is_input(const char *output, const char *input)
{
    struct stat in;
    return stat(input, &in) == 0 && lf_output_is_input(output, in);
}

// Reads backwards in blocks so that a zero near the end is found quickly. A file of 10000 bytes is
// read from 5904, then 1808, then 0. False means either no zero byte or a failed read, and *offset
// is then unchanged. The file position is not restored.
bool lf_last_zero_byte(std::FILE *f, uint64_t *offset)
{
    if (fseeko(f, 0, SEEK_END) != 0)
        return false;
    const off_t end = ftello(f);
    uint8_t chunk[4096];
    for (uint64_t stop = end > 0 ? uint64_t(end) : 0; stop > 0;) {
        const uint64_t start = stop > sizeof chunk ? stop - sizeof chunk : 0;
        const size_t want = size_t(stop - start);
        if (fseeko(f, off_t(start), SEEK_SET) != 0 || std::fread(chunk, 1, want, f) != want)
            return false;
        for (size_t i = want; i-- > 0;) {
            if (chunk[i] == 0) {
                *offset = start + i;
                return true;
            }
        }
        stop = start;
    }
    return false;
}

// The last zero byte answers the question for every pos, so the file is scanned once and the
// result is kept in z, a failed scan included. One z must therefore serve one file whose contents
// do not change.
bool lf_zero_at_or_after(lf_last_zero &z, std::FILE *f, uint64_t pos)
{
    if (!z.known) {
        z.known = true;
        z.found = lf_last_zero_byte(f, &z.offset);
    }
    return z.found && z.offset >= pos;
}
