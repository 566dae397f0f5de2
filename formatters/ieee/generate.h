// generate.h - the blocks and the non-type records of the debug information part.
//
// Per module the debug part holds a BB1 block (types, type.h), a BB3 block
// with variables, procedures (BB4/BB6) and lexical blocks (BB6), a BB5 block
// with line numbers and stack adjustments (nested BB5 blocks for included
// files) and a BB10 block with the assembler symbols and the module's
// sections (BB11). Every block begins with a fixed 4-byte size written as 0;
// when the block ends, its real size is written over it in place.
#pragma once

#include <cstdint>

#include "loadfile.h"

// At most this many open blocks have their size patched.
constexpr int GEN_MAX_BLOCKS = 32;

// Variable attributes.
enum GenAttribute {
    GEN_ATTR_STACK = 1,
    GEN_ATTR_STATIC = 3,
    GEN_ATTR_EXTERNAL_PROC = 4,
    GEN_ATTR_EXTERNAL = 5,
    GEN_ATTR_GLOBAL = 8,
    GEN_ATTR_REGISTER = 10,
    GEN_ATTR_MEMSPACE = 12,
    GEN_ATTR_VAR16 = 16,
    GEN_ATTR_ASM = 19,
};

// Forgets every open block and the pass-3 state (start of a conversion).
void gen_reset();

void gen_bb1(const outname &module);
void gen_bb3(const outname &module);
// BB4 (global) or BB6 procedure block; returns the block type.
int gen_proc(const outname &proc, const outname &attributes);
void gen_block(const outname &block);
void gen_bb5(const outname &debug_header);
void gen_include(const outname &include);   // 0x1D of a 0x1D 0x56 pair
void gen_bb10(const outname &module);
void gen_bb11(int ieee_index, uint32_t start, uint32_t size, int type);
// The plain block end of a block of the given type (the type only names it in messages).
void gen_be(int type);
// The end of a procedure or lexical block with its end address.
void gen_be46(int type, uint32_t end);
void gen_end_pass3();                       // ends the BB5 block of the source file

void gen_var(const outname &rec, int attribute, const outname *prefix);
int gen_external_attribute(const outname &rec);  // 4 or 5 for a 0x3A record
void gen_linenr(const outname &line);
void gen_proc_start(const outname &proc);   // 0x25 in pass 3 (language 2)
void gen_proc_end();                        // 0x11 in pass 3 (language 2)
void gen_stackadjust(const outname &rec);

void gen_enum(const outname &member);
void gen_struct(const outname &member);
void gen_upb(const outname *bound);          // nullptr: no bound
