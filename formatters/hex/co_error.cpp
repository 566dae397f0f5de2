// co_error.cpp - usage and fatal errors of the hex formatters.
#include "co_error.h"
#include "co_text.h"

#include <cstdio>
#include <cstdlib>

co_error_state co_err;

// Everything written to the output so far stays; flush it before leaving.
[[noreturn]] static void leave()
{
    if (co_err.output)
        co_out_flush(*co_err.output);
    std::fflush(nullptr);
    std::exit(1);
}

void er_usr1(const char *format, const char *text)
{
    std::fprintf(stderr, format, text);
    std::fputs(co_err.usage.c_str(), stderr);
    leave();
}

void er_usr(const char *message)
{
    std::fputs(message, stderr);
    std::fputs(co_err.usage.c_str(), stderr);
    leave();
}

void er_fatal1(const char *format, const char *text)
{
    std::fputs("Fatal: ", stderr);
    std::fprintf(stderr, format, text);
    leave();
}

void er_fatal1i(const char *format, long number)
{
    std::fputs("Fatal: ", stderr);
    std::fprintf(stderr, format, int(number));
    leave();
}

void er_fatal(const char *message)
{
    std::fputs("Fatal: ", stderr);
    std::fputs(message, stderr);
    leave();
}
