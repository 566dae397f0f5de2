// o_error.h - brisal's diagnostics.
//
// A fatal error prints its message on the standard error stream followed
// directly by "( fatal )" and a newline, and ends the run with status 1; the
// output file keeps what was written so far. A warning prints "Warning: ",
// the text and a newline, and the run goes on.
#pragma once

[[noreturn]] void err_fatal(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void err_warning(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
