// o_symbol.cpp - filling and flushing the debug items records; scope names.
#include "o_symbol.h"

#include <array>
#include <new>
#include <vector>

#include "o_error.h"
#include "o_output.h"

namespace {

constexpr size_t LARGEST_ENTRY = 46;  // a symbol entry with a 40-character name
constexpr size_t MAX_NESTING = 32;

struct RecordBuffer {
    uint8_t def_type;            // definition type of a record this buffer starts
    size_t threshold;
    std::vector<uint8_t> bytes;  // type byte, REC LEN, definition type, entries
};

struct SymbolState {
    RecordBuffer publics{1, 980, {}};
    RecordBuffer locals{0, 980, {}};
    RecordBuffer procs{0, 1000, {}};
    RecordBuffer lines{3, 1000, {}};
    std::array<std::string, MAX_NESTING> names;  // the scope-name stack
    size_t nesting = 0;                           // its depth
} sym;

void flush(RecordBuffer &b)
{
    if (b.bytes.empty())
        return;
    size_t len = b.bytes.size() - 2;
    b.bytes[1] = static_cast<uint8_t>(len);
    b.bytes[2] = static_cast<uint8_t>(len >> 8);
    size_t held = b.bytes.size();
    b.bytes.push_back(0);  // room for the checksum
    out_sym_recs(b.bytes.data(), held);
    b.bytes.clear();
}

// Makes room for one entry: flushes a full buffer, starts an empty one.
void prepare(RecordBuffer &b, uint8_t def_type)
{
    if (b.bytes.size() >= b.threshold)
        flush(b);
    if (b.bytes.empty()) {
        b.bytes.push_back(0x12);
        b.bytes.push_back(0);
        b.bytes.push_back(0);
        b.bytes.push_back(def_type);
    }
}

void add_symbol(RecordBuffer &b, uint8_t def_type, uint16_t offset, const std::string &name,
                int type, int flag)
{
    prepare(b, def_type);
    b.bytes.push_back(0x00);  // segment ID
    b.bytes.push_back(static_cast<uint8_t>(type | (flag * 0x40)));
    b.bytes.push_back(static_cast<uint8_t>(offset));
    b.bytes.push_back(static_cast<uint8_t>(offset >> 8));
    b.bytes.push_back(0x00);
    size_t n = name.size() < 255 ? name.size() : 255;
    b.bytes.push_back(static_cast<uint8_t>(n));
    b.bytes.insert(b.bytes.end(), name.begin(), name.begin() + static_cast<long>(n));
}

}  // namespace

void sym_init()
{
    try {
        for (RecordBuffer *b : {&sym.publics, &sym.locals, &sym.procs, &sym.lines})
            b->bytes.reserve(b->threshold + LARGEST_ENTRY + 1);
    } catch (const std::bad_alloc &) {
        err_fatal("Memory allocation failed (symbol record buffers).\n");
    }
}

void sym_public(uint16_t offset, const std::string &name, int type, int flag)
{
    add_symbol(sym.publics, sym.publics.def_type, offset, name, type, flag);
}

void sym_local(uint16_t offset, const std::string &name, int type, int flag)
{
    add_symbol(sym.locals, sym.locals.def_type, offset, name, type, flag);
}

void sym_proc(uint16_t offset, const std::string &name, int type, int flag)
{
    add_symbol(sym.procs, sym.procs.def_type, offset, name, type, flag);
}

// A segment entry goes into the locals buffer; a record it begins has
// definition type 2.
void sym_segment(uint16_t offset, const std::string &name, int type, int flag)
{
    add_symbol(sym.locals, 2, offset, name, type, flag);
}

void sym_line(uint16_t offset, uint16_t line)
{
    RecordBuffer &b = sym.lines;
    prepare(b, b.def_type);
    b.bytes.push_back(0x00);  // segment ID
    b.bytes.push_back(static_cast<uint8_t>(offset));
    b.bytes.push_back(static_cast<uint8_t>(offset >> 8));
    b.bytes.push_back(static_cast<uint8_t>(line));
    b.bytes.push_back(static_cast<uint8_t>(line >> 8));
}

void public_sym_flsh() { flush(sym.publics); }
void local_sym_flsh() { flush(sym.locals); }
void proc_sym_flsh() { flush(sym.procs); }
void line_sym_flsh() { flush(sym.lines); }

void sym_psh_name(const std::string &name)
{
    if (sym.nesting >= MAX_NESTING)
        err_fatal("Nesting of procedures too deep\n");
    sym.names[sym.nesting++] = name;
}

std::string sym_pop_name()
{
    if (sym.nesting == 0)
        return std::string();
    return sym.names[--sym.nesting];
}
