// error.h - quelto's diagnostics.
//
// All three write to the standard output stream. A fatal error ends the run
// at once with status 1 and leaves the output file as far as it was written.
#pragma once

#if defined(__GNUC__)
#define ERR_PRINTF(a, b) __attribute__((format(printf, a, b)))
#else
#define ERR_PRINTF(a, b)
#endif

// "Fatal error: " + text + newline, then exit status 1.
[[noreturn]] void err_fatal(const char *fmt, ...) ERR_PRINTF(1, 2);
// "Warning: " + text + newline; the run goes on.
void err_warning(const char *fmt, ...) ERR_PRINTF(1, 2);
// The text alone (the parser's reports).
void err_message(const char *fmt, ...) ERR_PRINTF(1, 2);
