// toolcli.h - what the load-file and object-module tools share on the command line: "--help",
// "--version", usage errors, and messages of the form "tool: file: message". Every error ends the
// run with status 1.
#pragma once

#include <cstdio>
#include <string>

struct tool_cli {
    const char *name;     // the program's name, first in every message
    const char *usage;    // the synopsis lines, each ending in a newline
    const char *help;     // what --help adds after the synopsis
};

// Answers "--help" (usage and help on standard output) and "--version" wherever they stand among
// the arguments, with status 0; any other argument that starts with "--" is a usage error.
void tool_standard_options(const tool_cli &cli, int argc, char **argv);

// The arguments of a dumper: single-letter flags from `letters` (each found sets its entry of
// `on`, which the caller has cleared) and one file; returns the file. Other options, a second
// file or none are usage errors.
const char *tool_flags_and_file(const tool_cli &cli, int argc, char **argv, const char *letters, bool *on);

// "tool: message" and the synopsis on standard error; status 1.
[[noreturn]] void tool_usage_error(const tool_cli &cli, const char *fmt, ...)
    __attribute__((format(printf, 2, 3)));

// "tool: file: message" on standard error.
void tool_error(const tool_cli &cli, const char *file, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));

// Opens an input file in binary mode ("-" is standard input); on failure says why and returns
// nullptr.
std::FILE *tool_open_input(const tool_cli &cli, const char *path);

// Closes an input opened by tool_open_input (standard input stays open).
void tool_close_input(std::FILE *f);

// A name in double quotes: printable ASCII as it is, '"' and '\' escaped with '\', every other
// byte as \xHH (upper- or lower-case hex digits).
std::string tool_quoted(const std::string &s, bool upper_hex);
