// o_output.h - brisal's OMF-51 record writer.
//
// Every record is a type byte, a 16-bit REC LEN (least significant byte
// first; it counts every byte after itself, the checksum included), the
// contents and a checksum byte that makes the sum of all bytes of the record
// 0 modulo 256.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Creates the output file (fatal "Cannot open "%s" for output.").
void out_open(const char *path);
// Flushes and closes the output; a write that failed anywhere is fatal.
void out_close();

// Module header (0x02): name length, name, 0xFF, 0x00.
void out_head_module(const std::string &name);
// Module end (0x04): name length, name, 0x00, 0x00, 0x0F, 0x00.
void out_end_module(const std::string &name);
// Reads `length` bytes from the contents stream and writes them as content
// records (0x06) of at most 250 bytes, the first at offset `address`. When
// the file ends first, the bytes read (if any) go into a last record and the
// end of file is fatal.
void out_recs_content(uint16_t address, uint32_t length);
// Scope definition (0x10): block type, name length, name; an empty name is
// written as length 1 and one 0x00 byte.
void out_scope_def(const std::string &name, int block_type);
// Completes a debug items record built in `buf` (type byte, REC LEN, the
// definition type and the entries, `length` bytes): appends the checksum and
// writes it. Byte 3 of the buffer is the definition type.
void out_sym_recs(uint8_t *buf, size_t length);

// The checksum byte for `n` bytes.
uint8_t out_checksum(const uint8_t *bytes, size_t n);
