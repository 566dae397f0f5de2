// input.h - quelto's reader of the load file.
//
// The load file is read through separate streams for the section table, the
// symbol records, the range area and the names, plus one for the section
// contents, which are read sequentially. Every read is bounds-checked: a file
// that ends inside a structure, a name or the contents stops the run with
// "unexpected end of file on input".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "loadfile.h"

constexpr size_t INP_NAME_MAX = 127;   // longer names are cut to this many characters

// Opens and checks the load file and applies its header to the environment.
void inp_init(const char *path);
// Closes the streams.
void inp_close();

const outhead &inp_header();
unsigned inp_section_count();
unsigned inp_symbol_count();

// The next section record and its name (1), or 0 after the last; the call
// after that starts over at the first section.
int inp_section(outsect &rec, std::string &name);
// Symbol `index` (1), or 0 when the index is out of range.
int inp_symbol(outname &rec, long index);
// The name at a file offset ("" for offset 0); the text is overwritten by
// the next call.
const char *inp_string(uint32_t offset);
// The next n bytes of the section contents.
void inp_data(uint8_t *buffer, size_t n);
// Back to the first byte of the section contents.
void inp_restart_data();
// The path without its last extension (cut at the last ".").
std::string inp_stripsuffix(const char *path);
// The next range record's start and length (1), or 0 when none is left.
// Without a range area every request succeeds and leaves start and length
// as the caller preset them, so each section is one piece.
int inp_getrange(uint32_t &start, uint32_t &length);
// Starts the range records over.
void inp_restart_ranges();
