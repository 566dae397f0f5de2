// loadfile.h - the load file read by all four formatters: its layout, its
// constants and the field-width reader.
//
// The load file is the linked, located object file of the toolchain. It is a
// little-endian binary file of seven consecutive areas without padding:
//
//   header (outhead)          20 bytes narrow, 22 bytes wide
//   section records (outsect) section count x 20
//   section contents          contents size (from the header)
//   relocation records        relocation count x 8 (never interpreted)
//   symbol records (outname)  symbol count x 12 narrow, x 14 wide
//   string area               string-area size (from the header)
//   range area (optional)     8-byte head + count x 12 narrow, x 14 wide
//
// Every structure is read with one routine driven by a string of field
// widths ("1", "2", "4" bytes, little-endian), for instance "222112244" for
// the header. The routine only assembles the fields; each formatter keeps its
// own checks and messages on top of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sys/stat.h>

// ---- Header: magic ---------------------------------------------------------
constexpr uint16_t LF_MAGIC_FORMAT_MASK = 0x00FF;  // low byte: format number
constexpr uint16_t LF_MAGIC_FORMAT = 1;             // the one every formatter takes
constexpr uint16_t LF_MAGIC_FORMAT_ALT = 2;         // taken by the hex formatters too
constexpr uint16_t LF_MAGIC_FLAG_02 = 0x0200;       // allowed flag bit, not interpreted
constexpr uint16_t LF_MAGIC_RANGES = 0x0400;        // range flag: the file has a range area
constexpr uint16_t LF_MAGIC_ALLOWED_FLAGS = LF_MAGIC_FLAG_02 | LF_MAGIC_RANGES;

// ---- Header: kind ----------------------------------------------------------
constexpr uint16_t LF_KIND_WIDE = 0x0002;           // low byte bit: nw_aout, wide layout
constexpr unsigned LF_KIND_TARGET_SHIFT = 8;        // high byte: target code

// Target codes (high byte of kind).
constexpr uint8_t LF_TARGET_8051 = 1;
constexpr uint8_t LF_TARGET_8096 = 2;
constexpr uint8_t LF_TARGET_68000 = 3;
constexpr uint8_t LF_TARGET_Z80 = 4;
constexpr uint8_t LF_TARGET_WORD = 5;     // hex formatters: word addressing
constexpr uint8_t LF_TARGET_80166 = 6;    // hex formatters: wide layout, gap-style ranges

// ---- Header: flags ---------------------------------------------------------
constexpr uint16_t LF_FLAGS_BYTE_ORDER = 0x0003;    // nonzero: most significant byte first
constexpr uint16_t LF_FLAGS_SEGMENTED = 0x0008;     // section addresses are segment:offset

// ---- Sizes -----------------------------------------------------------------
constexpr unsigned LF_HEADER_SIZE_NARROW = 20;
constexpr unsigned LF_HEADER_SIZE_WIDE = 22;
constexpr unsigned LF_SECTION_SIZE = 20;
constexpr unsigned LF_RELOC_SIZE = 8;
constexpr unsigned LF_SYMBOL_SIZE_NARROW = 12;
constexpr unsigned LF_SYMBOL_SIZE_WIDE = 14;
constexpr unsigned LF_RANGE_HEAD_SIZE = 8;
constexpr unsigned LF_RANGE_SIZE_NARROW = 12;
constexpr unsigned LF_RANGE_SIZE_WIDE = 14;

// ---- Width strings of every structure ----------------------------------------
constexpr const char *LF_FMT_HEADER = "222112244";
constexpr const char *LF_FMT_HEADER_EXTRA = "2";     // the wide header's extra word
constexpr const char *LF_FMT_SECTION = "44444";
constexpr const char *LF_FMT_SYMBOL_NARROW = "4224";
constexpr const char *LF_FMT_SYMBOL_WIDE = "42242";
constexpr const char *LF_FMT_RANGE_HEAD = "2222";
constexpr const char *LF_FMT_RANGE_NARROW = "2244";
constexpr const char *LF_FMT_RANGE_WIDE = "22442";
constexpr size_t LF_MAX_FIELDS = 16;                 // no width string above is longer

// ---- Symbol type word ------------------------------------------------------
constexpr uint16_t LF_TYPE_SECTION_MASK = 0x003F;   // narrow layout: section code
constexpr uint16_t LF_TYPE_EXTERNAL_RANGES = 0x0040; // external flag when the range flag is set
constexpr uint16_t LF_TYPE_EXTERNAL = 0x0080;       // external flag when the range flag is clear
constexpr uint16_t LF_TYPE_KIND_MASK = 0x7F00;      // record kind
constexpr unsigned LF_TYPE_KIND_SHIFT = 8;
constexpr uint16_t LF_TYPE_BIT15 = 0x8000;          // not interpreted

// Section codes in a type word (and in range records).
constexpr uint16_t LF_SECT_UNDEFINED = 0;
constexpr uint16_t LF_SECT_ABSOLUTE = 1;
constexpr uint16_t LF_SECT_FIRST = 2;               // section record i has code 2 + i

// Section symbol desc: high byte 0x78 marks a code section.
constexpr uint16_t LF_SECTSYM_CODE = 0x7800;

// The external-flag bit for a file with the given magic.
constexpr uint16_t lf_external_bit(uint16_t magic)
{
    return (magic & LF_MAGIC_RANGES) ? LF_TYPE_EXTERNAL_RANGES : LF_TYPE_EXTERNAL;
}
constexpr unsigned lf_type_kind(uint16_t type) { return (type & LF_TYPE_KIND_MASK) >> LF_TYPE_KIND_SHIFT; }

// ---- Record kinds (bits 8-14 of the type word) ------------------------------
enum lf_record_kind : uint8_t {
    LF_REC_SYMBOL = 0x00,         // ordinary symbol: name, value = address
    LF_REC_SECTION = 0x01,        // section symbol, one per section, last in the table
    LF_REC_LINE = 0x02,           // desc = line, value = address
    LF_REC_MODULE = 0x04,         // module start: name
    LF_REC_ARRAY = 0x05,          // array type: desc = TCP number, value = element type
    LF_REC_AUTO = 0x06,           // automatic variable / negated frame size
    LF_REC_BITFIELD = 0x07,       // bit-field type
    LF_REC_PROC_ATTR = 0x08,      // procedure attributes after 0x25: desc = flags
    LF_REC_BLOCK = 0x09,          // block start: value = start address
    LF_REC_MEMBER_0A = 0x0A,      // member-list entry without a member
    LF_REC_VAR_0C = 0x0C,         // variable, IEEE attribute 16
    LF_REC_TYPEDEF = 0x0D,        // type definition
    LF_REC_ENUM = 0x0E,           // enumeration type
    LF_REC_BLOCK_END = 0x0F,      // block end: value = end address
    LF_REC_PROC_END = 0x11,       // procedure end: value = end address
    LF_REC_STRUCT_END = 0x12,     // end of a struct or member group: value = size in bits
    LF_REC_MEMBER_13 = 0x13,
    LF_REC_MEMBER_14 = 0x14,
    LF_REC_VAR_35 = 0x35,
    LF_REC_VAR_36 = 0x36,
    LF_REC_VAR_3C = 0x3C,
    LF_REC_VAR_3D = 0x3D,
    LF_REC_GLOBAL = 0x16,         // global variable
    LF_REC_MEMBER = 0x17,         // struct or union member: value = offset in bits
    LF_REC_MEMBER_2B = 0x2B,
    LF_REC_STATIC = 0x18,         // static variable inside a procedure
    LF_REC_TYPE_F = 0x19,         // type with letter f
    LF_REC_TYPE_F_42 = 0x42,
    LF_REC_UNION_END = 0x1A,      // union end: value = size in bits
    LF_REC_LABEL = 0x1B,          // label: desc 1 = public
    LF_REC_INCLUDE = 0x1D,        // included source file (followed by 0x56)
    LF_REC_LOWER_BOUND = 0x1E,    // lower bound after 0x2F
    LF_REC_LOCAL_STATIC = 0x1F,   // local static variable
    LF_REC_LOCAL_STATIC_59 = 0x59,
    LF_REC_ENUM_MEMBER = 0x21,    // enumeration member: value
    LF_REC_PARAM = 0x22,          // parameter or automatic variable: stack offset
    LF_REC_PARAM_TYPE = 0x24,     // parameter type: desc = TCP type
    LF_REC_PROC = 0x25,           // procedure start: desc = result type, value = address
    LF_REC_POINTER = 0x26,        // pointer type
    LF_REC_STRUCT = 0x28,         // struct start (ends with 0x12)
    LF_REC_UNION = 0x3B,          // union start (ends with 0x1A)
    LF_REC_TYPE_S = 0x2C,         // type with letter s
    LF_REC_TYPE_S_45 = 0x45,
    LF_REC_BASIC = 0x2D,          // basic type: bits 16-31 of value = size in bits
    LF_REC_SUBRANGE = 0x2F,       // subrange or bounds start
    LF_REC_UPPER_BOUND = 0x31,    // upper bound
    LF_REC_PROC_TYPE = 0x37,      // procedure type
    LF_REC_EXTERNAL = 0x3A,       // external object
    LF_REC_REGISTER_LOCAL = 0x40, // local held in a register: desc = register number
    LF_REC_ARRAY_A = 0x43,        // array type, letter A
    LF_REC_MEMBER_GROUP = 0x44,   // member group without type (ends with 0x12)
    LF_REC_DEBUG_HEADER = 0x50,   // module debug header after 0x04: value = pointer size
    LF_REC_LANGUAGE = 0x52,       // language of the module: value = code
    LF_REC_REGISTER = 0x53,       // register definition: desc = register number
    LF_REC_INCLUDE_END = 0x56,    // end of an included source file
    LF_REC_MEMSPACE_VALUE = 0x5A, // memory-space variable pair, first record
    LF_REC_MEMSPACE_NAME = 0x5B,  // memory-space variable pair, second record
    LF_REC_MODSECT_START = 0x5C,  // module's part of a section begins
    LF_REC_MODSECT_END = 0x5D,    // module's part of a section ends
    LF_REC_MEMSPACE = 0x5E,       // memory-space prefix for the next 0x16 or 0x59
    LF_REC_FRAME = 0x5F,          // procedure frame information
    LF_REC_STACK_ADJ_60 = 0x60,   // stack adjustment
    LF_REC_STACK_ADJ_61 = 0x61,
};

// Readable names of the record kinds, for tools and diagnostics.
struct lf_kind_name {
    const char *name;
    uint8_t kind;
};
extern const lf_kind_name lf_kind_names[];
extern const size_t lf_kind_name_count;

// Name of a record kind, or nullptr when the kind has none.
const char *lf_kind_to_name(unsigned kind);
// Kind for a name of the table; -1 when unknown.
int lf_kind_from_name(const char *name);

// ---- Structures as the fields come out of the field-width reader --------------
struct outhead {
    uint16_t magic;
    uint16_t kind;
    uint16_t flags;
    uint8_t nsect;       // narrow section count (byte 6)
    uint8_t byte7;       // byte 7: high byte of the wide section count
    uint16_t nrelo;      // relocation count
    uint16_t nname;      // symbol count
    uint32_t ncontents;  // contents size
    uint32_t nstrings;   // string-area size
    uint16_t extra;      // wide layout only: the extra word
};

struct outsect {
    uint32_t start;      // start address in target memory
    uint32_t size;       // size in target memory
    uint32_t foff;       // file offset of the stored contents
    uint32_t flen;       // number of stored bytes
    uint32_t align;
};

struct outname {
    uint32_t name;       // file offset of the name, 0 = no name
    uint16_t type;       // type word
    uint16_t desc;
    uint32_t value;
    uint16_t sect;       // section code (wide: read; narrow: type & 0x3F)
};

struct range_head {
    uint16_t word0, word1, count, word3;
};

struct range_record {
    uint16_t sect_word;  // narrow: low 6 bits are the section code
    uint16_t word1;
    uint32_t start;
    uint32_t end;        // exclusive
    uint16_t sect;       // section code (wide: read; narrow: sect_word & 0x3F)
};

// ---- Field-width reader ------------------------------------------------------
enum class lf_read_status { ok, eof, bad_width };

// Number of bytes a width string covers; -1 when it holds a character other
// than '1', '2' or '4' or more than LF_MAX_FIELDS fields.
long lf_width_bytes(const char *widths);

// Assembles the fields of `widths` from `bytes` (lf_width_bytes(widths) of
// them), one value per field into `fields`, low byte first.
lf_read_status lf_decode_fields(const uint8_t *bytes, const char *widths, uint32_t *fields);

// Reads one structure from `f`: one field per width character, each assembled
// low byte first, stored in order into `fields` (at least as many entries as
// the string has characters). Returns eof when the stream ran out inside the
// structure and bad_width for a character other than '1', '2', '4'.
lf_read_status lf_read_fields(std::FILE *f, const char *widths, uint32_t *fields);

// The structures above from their decoded fields.
outhead lf_header_from_fields(const uint32_t *f, bool with_extra, uint16_t extra);
outsect lf_section_from_fields(const uint32_t *f);
outname lf_symbol_from_fields(const uint32_t *f, bool wide);
range_head lf_range_head_from_fields(const uint32_t *f);
range_record lf_range_from_fields(const uint32_t *f, bool wide);

// Wide section count (bytes 6 and 7).
inline unsigned lf_wide_section_count(const outhead &h) { return h.nsect | (unsigned(h.byte7) << 8); }

// ---- Area offsets ------------------------------------------------------------
// Computed in 64 bits, so no field value can make them wrap.
struct lf_areas {
    uint64_t sections;   // section table
    uint64_t contents;   // section contents
    uint64_t relocs;     // relocation records
    uint64_t symbols;    // symbol records
    uint64_t strings;    // string area
    uint64_t ranges;     // range area (head first)
};

// Offsets of the areas for a header whose size, section count and symbol
// record size the caller has settled (the formatters settle them differently).
lf_areas lf_compute_areas(const outhead &h, unsigned header_size, unsigned section_count,
                          unsigned symbol_size);

// ---- Output over the input ---------------------------------------------------
// True when `output` names the regular file whose status is `in` (the same
// device and inode, under any spelling or link). Opening such an output for
// writing would truncate the load file before it is read, so every formatter
// refuses it before opening anything for writing.
bool lf_output_is_input(const char *output, const struct stat &in);
// The same for an input given by its name.
bool lf_output_is_input(const char *output, const char *input);
// The same for an output that is already open (a standard output redirected
// onto the input without truncating it, as by ">>").
bool lf_output_fd_is_input(int output_fd, const struct stat &in);

// ---- Long names ----------------------------------------------------------------
// Offset of the last zero byte of `f`, looked for backwards from its end (in a
// load file it is normally within the last few bytes); false when the file has
// none or cannot be read. The position of `f` is left undefined. A name that is
// cut after its first characters ends before the end of the file exactly when a
// zero byte lies at or after where the reading stopped, so the rest of a huge
// name need not be read, however many symbols name it.
bool lf_last_zero_byte(std::FILE *f, uint64_t *offset);

// The file's last zero byte, looked for on first use (reset it for a new file).
struct lf_last_zero {
    bool known = false;   // the file has been looked at
    bool found = false;   // it holds a zero byte, the last at `offset`
    uint64_t offset = 0;
};
// True when a zero byte of `f` lies at `pos` or after it: a name read from
// `pos` on ends before the file does. The first call leaves the position of
// `f` undefined.
bool lf_zero_at_or_after(lf_last_zero &z, std::FILE *f, uint64_t pos);
