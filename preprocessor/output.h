// output.h - the destination file: plain text, call results, line markers and error banners.
//
// The destination's stream writes through a buffer of OUTPUT_BUFFER_SIZE bytes (the stream's
// own, set when the file is opened), so that copying text costs few write calls; runs of text go
// to it as blocks.
#pragma once
#include <cstddef>
#include <cstdio>
#include <cstring>

constexpr size_t OUTPUT_BUFFER_SIZE = 65536;

struct Output {
    FILE *file = nullptr;       // the destination, opened by open_files; null: nothing is written
    int last_output_char = 0;   // last character written (for put_format: last of the format)
    bool marker_pending = false;           // set by OUT: a line marker follows the next newline written
    bool write_failed = false;             // the destination could not be written completely
    bool write_failure_reported = false;   // error 335 for it has been reported
};
extern Output out;

// Gives the destination just opened its large buffer.
void begin_destination();
// Writes what the buffer holds to the file (a failed write shows in ferror).
void flush_output();
// Flushes and closes the destination; a failed write sets write_failed.
void close_destination();
// Writes the line marker that waits for the end of the current output line.
void write_pending_marker();
// Runs once per character written, so it is inline.
inline void put_char(int c)
{
    if (!out.file)
        return;
    putc_unlocked(c, out.file);   // one thread writes the destination
    if (c == '\n' && out.marker_pending)
        write_pending_marker();
    out.last_output_char = c;
}
// Writes n > 0 bytes as n calls of put_char would, when no line marker waits or none of the
// bytes is a newline. Where the C library's stream shows its buffer (as putc_unlocked uses it),
// a block that fits goes straight into it.
inline void put_block(const char *s, size_t n)
{
    FILE *f = out.file;
    if (!f)
        return;
#ifdef __GLIBC__
    if (static_cast<size_t>(f->_IO_write_end - f->_IO_write_ptr) >= n) {
        std::memcpy(f->_IO_write_ptr, s, n);
        f->_IO_write_ptr += n;
    } else
#endif
        fwrite_unlocked(s, 1, n, f);
    out.last_output_char = static_cast<unsigned char>(s[n - 1]);
}
void put_text(const char *s);
void put_format(const char *format, ...) __attribute__((format(printf, 1, 2)));
