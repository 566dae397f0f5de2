// type.h - the module's data types: TCP type numbers and IEEE type indices.
//
// The debug records name a type by a module-local TCP type number (the `desc`
// of the record that defines it). The debug part uses IEEE type indices: the
// built-in indices 0 to 34 for simple types and indices from 256 on for the
// types described by TY records in the module's BB1 block. Pass 0 of the
// parser collects the types (ty_0_*), pass 1 writes their TY records
// (ty_1_*); the lookups serve the variable generator of pass 2.
#pragma once

#include <cstdint>

#include "list.h"
#include "loadfile.h"

// Letter of a type whose letter comes from its IEEE entry.
constexpr int TY_BLANK = ' ';
// Letter of a procedure type: written as "x", never put into the TCP map.
constexpr int TY_PROC = '(';
// Highest built-in IEEE type index; user types start at 256.
constexpr long TY_LAST_BUILTIN = 34;
constexpr long TY_FIRST_USER = 256;

struct IeeeType {
    uint8_t letter;  // 0 = unused
    int32_t value;   // size in bits, size of a referenced type, or 0
};

// Types begin (after 0x04 0x50 in pass 0): counters back to 255, TCP map
// cleared, pointer size from the 0x50 record, procedure list emptied.
void ty_start(const outname &debug_header);

void ty_0_simple(const outname &rec);                 // 0x2D
void ty_0_new(const outname &rec, int letter);        // a new type with this letter
void ty_0_struct(const outname &open, const outname &close, int letter);  // "S" or "U"
void ty_0_frame_info(const outname &rec);             // 0x5F: frame size = desc
void ty_0_frame_size(const outname &rec);             // 0x06 of language 2: frame = -value
void ty_depth_down();                                 // 0x11 in passes 0 and 1

// Pass 1 begins (the BB1 block): procedure depth 0, cursor at the first procedure.
void ty_1_start();
// Writes the TY record(s) of `rec` with `letter`; false when nothing was
// written (a built-in type).
bool ty_1_gen(const outname &rec, int letter, int depth, int flags);
// The TY record of a procedure (0x25 followed by its 0x08 record).
void ty_1_proc(const outname &proc, const outname &attributes);
void ty_1_par_count();                                // a parameter was read
void ty_1_gen_par(const outname &param);              // written last parameter first
void ty_1_par_end();                                  // closes the parameter list
void ty_1_gen_suf(const outname &subrange, const outname &lower);  // subrange suffix
void ty_stop();                                       // types end (end of pass 1)

// IEEE index of the record's type (the TCP map entry for its desc); 0 when unknown.
long ty_ieeetype(const outname &rec);
long ty_tcp_lookup(long tcp);
int ty_get_mnem(long index);
int32_t ty_get_bits(long index);

// The next procedure node of pass 2 (type index in a, frame size in b),
// removed from the list. Fatal "premature end of linked list" when none is left.
ListData ty_next_procedure();
