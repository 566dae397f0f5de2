// startup.h - the start-up step shared by all six programs.
//
// Before a program looks at its arguments it checks them for "-V" and "-?"
// ("--version" and "--help" are the same options under their long names):
// the banner goes to the standard error stream (unless COPYRIGHT=NORVALE and
// no "-V" was given), "-?" writes the usage text to the standard output, and
// either option ends the program at once. Each program links its own copy.
#pragma once

struct StartupInfo {
    const char *title;   // "8051 IHEX formatter", ...
    const char *usage;   // usage text written for "-?", exactly as the program prints it
    int exit_status;     // status when "-V" or "-?" was given (0, or 1 for the builder)
    // Written to stderr (in the program's own style) when the usage text cannot be written
    // completely; the program then ends with status 1. None: a plain message is used.
    const char *write_error = nullptr;
};

// Writes "<title> v<version> r<revision> (c) 1995\n" to stderr.
void startup_banner(const char *title);

// Runs the start-up step. Returns only when none of "-V", "-?", "--version", "--help" was given
// (and then the banner has been written unless COPYRIGHT holds NORVALE).
void startup_step(int argc, char **argv, const StartupInfo &info);
