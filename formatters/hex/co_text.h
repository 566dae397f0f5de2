// co_text.h - output records as text, built straight into a large output buffer.
//
// A record is a prefix, hex byte pairs and a line end. Its characters go
// directly into the output buffer (each byte's two digits from a table), and
// the buffer is written out in large blocks, so a record costs no call into
// the stream library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

constexpr size_t CO_OUT_BUFFER = 1 << 20;   // bytes of text held before a write
constexpr size_t CO_LINE_MAX = 600;         // the longest record: 1 + 1 + 2 x (1 + 4 + 252 + 1) + newline

// The output stream and the text not yet written to it.
struct co_output {
    std::FILE *file = nullptr;
    std::unique_ptr<char[]> buf{new char[CO_OUT_BUFFER]};   // not cleared: only written text is read
    size_t len = 0;                // bytes of buf in use
};

// Hands the buffered text to the stream (errors show in the stream's error flag).
inline void co_out_flush(co_output &o)
{
    if (o.len > 0 && o.file)
        std::fwrite(o.buf.get(), 1, o.len, o.file);
    o.len = 0;
}

// The two hex digits of every byte value.
struct co_hex_table {
    char pair[256][2];
};
constexpr co_hex_table co_make_hex_table()
{
    co_hex_table t{};
    const char digits[] = "0123456789ABCDEF";
    for (unsigned b = 0; b < 256; ++b) {
        t.pair[b][0] = digits[b >> 4];
        t.pair[b][1] = digits[b & 15];
    }
    return t;
}
inline constexpr co_hex_table CO_HEX = co_make_hex_table();

// One record being written in place in the output buffer.
struct co_line {
    char *p;            // where the next character goes
    unsigned sum = 0;   // sum of the bytes put so far
};

inline co_line line_begin(co_output &o, const char *prefix)
{
    if (CO_OUT_BUFFER - o.len < CO_LINE_MAX)
        co_out_flush(o);
    co_line l{o.buf.get() + o.len};
    while (*prefix)
        *l.p++ = *prefix++;
    return l;
}

inline void line_byte(co_line &l, unsigned b)
{
    b &= 0xFF;
    std::memcpy(l.p, CO_HEX.pair[b], 2);
    l.p += 2;
    l.sum += b;
}

inline void line_word(co_line &l, unsigned w)   // most significant byte first
{
    line_byte(l, w >> 8);
    line_byte(l, w);
}

#if defined(__SSE2__)
// The hex digits of 16 bytes at once: the nibbles as characters ('0' + n, 7 more
// above 9), interleaved high before low; the bytes' sum from the sum of absolute
// differences against zero.
inline unsigned hex16(char *out, const uint8_t *data)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data));
    const __m128i low_nibble = _mm_set1_epi8(0x0F);
    const __m128i hi = _mm_and_si128(_mm_srli_epi16(v, 4), low_nibble);
    const __m128i lo = _mm_and_si128(v, low_nibble);
    auto digits = [](__m128i n) {
        const __m128i above_9 = _mm_and_si128(_mm_cmpgt_epi8(n, _mm_set1_epi8(9)), _mm_set1_epi8(7));
        return _mm_add_epi8(n, _mm_add_epi8(_mm_set1_epi8('0'), above_9));
    };
    const __m128i h = digits(hi), d = digits(lo);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_unpacklo_epi8(h, d));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 16), _mm_unpackhi_epi8(h, d));
    const __m128i sums = _mm_sad_epu8(v, _mm_setzero_si128());
    return unsigned(_mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4));
}
#endif

inline void line_bytes(co_line &l, const uint8_t *data, size_t n)
{
    char *p = l.p;
    unsigned sum = l.sum;
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16)
        sum += hex16(p + 2 * i, data + i);
#endif
    for (; i < n; ++i) {
        std::memcpy(p + 2 * i, CO_HEX.pair[data[i]], 2);
        sum += data[i];
    }
    l.p = p + 2 * n;
    l.sum = sum;
}

inline void line_end(co_output &o, co_line &l)
{
    *l.p++ = '\n';
    o.len = size_t(l.p - o.buf.get());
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
