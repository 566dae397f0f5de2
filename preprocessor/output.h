// output.h - the destination file: plain text, call results, line markers and error banners.
#pragma once
#include <cstdio>

struct Output {
    FILE *file = nullptr;
    int last_output_char = 0;   // last character written (for put_format: last of the format)
    bool marker_pending = false;
    bool write_failed = false;             // the destination could not be written completely
    bool write_failure_reported = false;
};
extern Output out;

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
void put_text(const char *s);
void put_format(const char *format, ...) __attribute__((format(printf, 1, 2)));
