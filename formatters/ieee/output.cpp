// output.cpp - the IEEE-695 record writer.
//
// The output file is written sequentially and later partly rewritten in
// place (header, environment and section parts), so the writer supports
// seeking back and reports its position.
#include "output.h"

#include <cstring>

#include "error.h"
#include "loadfile.h"

OutState out_state;

int out_number_size(uint32_t value)
{
    if (value < 0x80)
        return 1;
    int n = 1;
    while (n < 4 && (value >> (8 * n)) != 0)
        n++;
    return n + 1;
}

int out_encode_number(uint32_t value, uint8_t *bytes)
{
    const int size = out_number_size(value);
    if (size == 1) {
        bytes[0] = static_cast<uint8_t>(value);
        return 1;
    }
    const int n = size - 1;
    bytes[0] = static_cast<uint8_t>(0x80 + n);
    for (int i = 0; i < n; i++)
        bytes[1 + i] = static_cast<uint8_t>(value >> (8 * (n - 1 - i)));
    return size;
}

void out_init(const char *path)
{
    out_state.file = std::fopen(path, "wb");
    if (!out_state.file)
        err_fatal("cannot open output file");
}

void out_init_apart_from(const char *path, const char *input)
{
    if (lf_output_is_input(path, input))
        err_fatal("cannot open output file");
    out_init(path);
}

void out_close()
{
    if (!out_state.file)
        return;
    const bool failed = std::ferror(out_state.file) != 0;
    const bool close_failed = std::fclose(out_state.file) != 0;
    out_state.file = nullptr;
    if (failed || close_failed)
        err_fatal("cannot write output file");
}

// The header, environment and section parts are written over in place; an
// output that cannot be repositioned (a pipe, a terminal) cannot hold the
// module, so the run fails instead of appending a second copy.
void out_seek(long position)
{
    if (std::fseek(out_state.file, position, SEEK_SET) != 0)
        err_fatal("cannot write output file");
}

long out_filepos()
{
    return std::ftell(out_state.file);
}

static void put_bytes(const uint8_t *bytes, size_t n)
{
    std::fwrite(bytes, 1, n, out_state.file);
}

static void put_byte(uint32_t v)
{
    std::fputc(static_cast<int>(v & 0xFF), out_state.file);
}

// A length byte and the bytes; more than 255 bytes cannot be counted in
// one byte, so the piece is cut there.
static void put_counted(const uint8_t *bytes, size_t n)
{
    if (n > 255)
        n = 255;
    put_byte(static_cast<uint32_t>(n));
    put_bytes(bytes, n);
}

void out_rec_args(const char *fmt, const OutArg *args, size_t count)
{
    size_t next = 0;
    auto take = [&](bool want_ptr) -> const OutArg & {
        if (next >= count || args[next].is_ptr != want_ptr)
            err_fatal("internal error: out_rec(\"%s\") arguments do not match", fmt);
        return args[next++];
    };
    for (const char *f = fmt; *f; f++) {
        switch (*f) {
        case 'b':
            put_byte(take(false).num);
            break;
        case 'c':
            put_byte(take(false).num | 0x80);
            break;
        case 'i':
        case 'l': {
            uint8_t bytes[5];
            put_bytes(bytes, out_encode_number(take(false).num, bytes));
            break;
        }
        case 'L': {
            const uint32_t v = take(false).num;
            const uint8_t bytes[5] = {0x84, uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8),
                                      uint8_t(v)};
            put_bytes(bytes, 5);
            break;
        }
        case 's': {
            const char *s = static_cast<const char *>(take(true).ptr);
            if (!s)
                s = "";
            put_counted(reinterpret_cast<const uint8_t *>(s), std::strlen(s));
            break;
        }
        case 'd': {
            const size_t n = take(false).num;
            put_counted(static_cast<const uint8_t *>(take(true).ptr), n);
            break;
        }
        default:
            break;
        }
    }
    if (next != count)
        err_fatal("internal error: out_rec(\"%s\") arguments do not match", fmt);
}
