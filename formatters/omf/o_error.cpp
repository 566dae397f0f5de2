// o_error.cpp - fatal errors and warnings of brisal.
#include "o_error.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void err_fatal(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
    std::fputs("( fatal )\n", stderr);
    std::exit(1);  // exit() flushes the output stream: the file stays as far as written
}

void err_warning(const char *fmt, ...)
{
    std::fputs("Warning: ", stderr);
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
    std::fputc('\n', stderr);
}
