// section.h - the section table: load-file sections and addresses mapped to
// IEEE-695 section indices.
//
// Each load-file section code (2 + section index) has a chain of pieces, one
// per IEEE section written for it (a CODE section is split at its ranges).
// The section's type, memory type, their "set" flags and the module begin
// address are kept once per code (they belong to the first piece).
#pragma once

#include <cstdint>
#include <vector>

#include "loadfile.h"

constexpr int SEC_TYPE_CODE = 1;
constexpr int SEC_TYPE_DATA = 2;

struct SecPiece {
    int ieee_index;
    uint32_t base;    // the load-file section's start address
    uint32_t start;   // first address covered
    uint32_t end;     // end of the piece (exclusive)
};

struct SecEntry {
    int16_t type = SEC_TYPE_CODE;
    int16_t mvalue = 1;           // memory type ("M-value")
    bool type_set = false;        // a kind-0x5C record fixed the type
    bool mvalue_set = false;      // a kind-0x5D record fixed the memory type
    uint32_t begin = 0;           // module begin address (kind 0x5C)
    bool sorted = true;           // pieces ascending and not overlapping
    std::vector<SecPiece> pieces;
};

struct SecState {
    std::vector<SecEntry> entries;   // indexed by section code
};
extern SecState sec_state;

// Appends a piece for `code`.
void sec_define(int code, int ieee_index, uint32_t base, uint32_t start, uint32_t end);
void sec_setsectype(const outname &sym);   // kind 1
void sec_settype(const outname &sym);      // kind 0x5C
void sec_setmvalue(const outname &sym);    // kind 0x5D
// First-piece values; 0 when the code has no piece.
int sec_type(int code);
int sec_mvalue(int code);
uint32_t sec_base(int code);
// The IEEE index of the piece with start <= address < end, else of the last
// piece; 0 when the code has no piece.
int sec_index(int code, uint32_t address);
// The IEEE index of the 8051 address space that holds a memory type.
int sec_memory_space(int mvalue);
// Kind 0x5C in the debug part: remembers the module's begin address.
void sec_begin(const outname &sym);
// Kind 0x5D in the debug part: writes the module's BB11 section block.
void sec_end(const outname &sym);
// Empties the table.
void sec_reset();
