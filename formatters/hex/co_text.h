// co_text.h - one output record as text: a prefix, hex byte pairs, a running sum.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct co_line {
    char text[600];     // the longest record: 1 + 1 + 2 x (1 + 4 + 252 + 1) + newline
    size_t len = 0;
    unsigned sum = 0;   // sum of the bytes put so far
};

inline void line_begin(co_line &l, const char *prefix)
{
    l.len = 0;
    l.sum = 0;
    while (*prefix)
        l.text[l.len++] = *prefix++;
}

inline void line_byte(co_line &l, unsigned b)
{
    static const char digits[] = "0123456789ABCDEF";
    b &= 0xFF;
    l.text[l.len++] = digits[b >> 4];
    l.text[l.len++] = digits[b & 15];
    l.sum += b;
}

inline void line_word(co_line &l, unsigned w)   // most significant byte first
{
    line_byte(l, w >> 8);
    line_byte(l, w);
}

inline void line_end(co_line &l, std::FILE *f)
{
    l.text[l.len++] = '\n';
    std::fwrite(l.text, 1, l.len, f);
}

// True when a record of n > 0 bytes holds only zeros (-z leaves such records out).
inline bool co_all_zero(const uint8_t *data, size_t n)
{
    if (n == 0)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (data[i] != 0)
            return false;
    return true;
}
