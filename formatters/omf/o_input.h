// o_input.h - brisal's reader of the load file.
//
// The load file is little-endian: a header, the section records, the section
// contents, relocation records (skipped), symbol records, the string area and,
// when the header's range flag is set, the range area. Every area is found by
// offset arithmetic from the header. The reader keeps independent read
// positions for the header and sections, the symbols, the names, the contents
// and the ranges; a reposition inside the part of the file already buffered
// costs nothing, so walking the symbols while fetching their names stays cheap.
//
// Every read is bounds-checked: running off the end of the file is the fatal
// "unexpected end of file on input", never a read of garbage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// One symbol record. In the narrow layout `sect` is derived from the type word
// (its low six bits); in the wide layout it is the record's own field.
struct SymbolRecord {
    uint32_t name;   // file offset of the zero-terminated name, 0 = no name
    uint16_t type;   // type word: section code, external flag, record kind
    uint16_t desc;
    uint32_t value;
    uint16_t sect;
};

// Record kind: bits 8-14 of the type word.
constexpr int sym_kind(const SymbolRecord &r) { return (r.type >> 8) & 0x7F; }

// Opens the load file (fatal "Cannot open "%s" for input.").
void in_open(const char *path);
// Reads and checks the header and reads every section record into the
// section table.
void in_headers();
// Fills `rec` with symbol record `index`; 0 when the index is out of range.
int in_symbol(SymbolRecord &rec, long index);
// The name at file offset `offset` ("" for 0): at most 40 characters, the rest
// skipped, upper-cased. The text lives until the next call.
const std::string &in_string(uint32_t offset);
// Positions the contents stream at `offset` (fatal "seek error" on failure).
void in_seek_content(uint32_t offset);
// Reads up to `n` bytes of contents, stopping at the first short read; returns
// the count.
size_t in_content(uint8_t *buf, size_t n);
// The next range record: its start and its length (end - start, modulo 2^32).
void in_getrange(uint32_t &start, uint32_t &length);
