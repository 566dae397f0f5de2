// error.cpp - quelto's diagnostics on the standard output stream.
#include "error.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

// Takes a started va_list so the variadic functions below can share it; each caller keeps its own
// va_start and va_end pair around the call.
static void err_print(const char *prefix, const char *fmt, va_list ap, bool newline)
{
    std::fputs(prefix, stdout);
    std::vfprintf(stdout, fmt, ap);
    if (newline)
        std::fputc('\n', stdout);
}

void err_fatal(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    err_print("Fatal error: ", fmt, ap, true);
    va_end(ap);
    std::fflush(stdout);
    std::exit(1);
}

void err_warning(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    err_print("Warning: ", fmt, ap, true);
    va_end(ap);
}

// Adds no newline, so the format has to bring its own line end.
void err_message(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    err_print("", fmt, ap, false);
    va_end(ap);
}
