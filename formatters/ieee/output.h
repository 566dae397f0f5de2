// output.h - the IEEE-695 record writer.
//
// out_rec writes one record or a piece of one, driven by a format string;
// each character consumes arguments and writes bytes:
//
//   b  integer       its low byte
//   c  integer       a letter: the low byte OR 0x80 ("W" -> 0xD7)
//   i  integer       an IEEE-695 number: below 0x80 one byte, else 0x80 + n
//   l  integer         and the n bytes of the value, most significant first,
//                      n being the fewest bytes that hold it (1 to 4)
//   L  integer       0x84 and all four bytes (a fixed length, for values
//                      that are written over later)
//   s  text          a length byte and the characters
//   d  length, bytes a length byte and that many bytes
//
// Numbers are taken as unsigned 32-bit values, so -1 is written as
// 0x84 FF FF FF FF. The arguments are checked against the format: a
// mismatch is a program fault and ends the run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>

struct OutState {
    std::FILE *file = nullptr;
    int name_id = 31;   // the last name index handed out; the first NN/NI gets 32
};
extern OutState out_state;

// One argument of out_rec: a number or a pointer to text or bytes.
struct OutArg {
    uint32_t num = 0;
    const void *ptr = nullptr;
    bool is_ptr = false;

    template <typename T, typename = std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>>>
    OutArg(T v) : num(static_cast<uint32_t>(v)) {}
    OutArg(const char *s) : ptr(s), is_ptr(true) {}
    OutArg(const uint8_t *p) : ptr(p), is_ptr(true) {}
    OutArg(const std::string &s) : ptr(s.c_str()), is_ptr(true) {}
};

void out_init(const char *path);
// Like out_init, but refuses (as a file that cannot be opened) an output
// that is the input file under any name, so the input is never truncated.
void out_init_apart_from(const char *path, const char *input);
// Flushes and closes the output; a write that failed is fatal.
void out_close();
// Sets the write position; an output that cannot seek is fatal
// ("cannot write output file").
void out_seek(long position);
long out_filepos();
void out_rec_args(const char *fmt, const OutArg *args, size_t count);

template <typename... A>
void out_rec(const char *fmt, const A &...a)
{
    const OutArg args[sizeof...(A) + 1] = {OutArg(a)..., OutArg(0)};
    out_rec_args(fmt, args, sizeof...(A));
}

// Bytes that "i" writes for a value (1 to 5).
int out_number_size(uint32_t value);
// The bytes of an IEEE-695 number as "i" writes them; returns their count.
int out_encode_number(uint32_t value, uint8_t *bytes);
