// startup.cpp - banner, "-V" and "-?" (also "--version", "--help") handling common to all programs.
#include "startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef TOOLCHAIN_VERSION
#define TOOLCHAIN_VERSION "1.0"
#endif
#ifndef TOOLCHAIN_REVISION
#define TOOLCHAIN_REVISION "1"
#endif

void startup_banner(const char *title)
{
    std::fprintf(stderr, "%s v%s r%s (c) 1995\n", title, TOOLCHAIN_VERSION, TOOLCHAIN_REVISION);
}

static bool banner_suppressed()
{
    const char *c = std::getenv("COPYRIGHT");
    return c != nullptr && std::strcmp(c, "NORVALE") == 0;
}

void startup_step(int argc, char **argv, const StartupInfo &info)
{
    bool version = false, help = false;
    for (int i = 1; i < argc; ++i) {
        // "--version" and "--help" are the familiar spellings of "-V" and "-?"; any other
        // long option is left to the program, which treats it as its other unknown options.
        if (std::strcmp(argv[i], "-V") == 0 || std::strcmp(argv[i], "--version") == 0)
            version = true;
        else if (std::strcmp(argv[i], "-?") == 0 || std::strcmp(argv[i], "--help") == 0)
            help = true;
    }
    if (version || !banner_suppressed())
        startup_banner(info.title);
    if (help) {
        std::fputs(info.usage, stdout);
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            std::fputs(info.write_error ? info.write_error : "cannot write standard output\n", stderr);
            std::exit(1);
        }
    }
    if (version || help) {
        std::fflush(stderr);
        std::exit(info.exit_status);
    }
}
