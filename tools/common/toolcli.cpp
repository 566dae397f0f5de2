// toolcli.cpp - the tools' shared command-line conventions.
#include "toolcli.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

// Settles the "--" options before a tool reads its own arguments. Two passes let --help or
// --version win even behind an unknown option; both end the process, as does tool_usage_error, so
// control returns only when no argument starts with "--".
void tool_standard_options(const tool_cli &cli, int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(cli.usage, stdout);
            std::fputs(cli.help, stdout);
            // The flush brings a failed write to light in time for the exit status.
            std::exit(std::fflush(stdout) == 0 ? 0 : 1);
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s (8051 toolchain) %s r%s\n", cli.name, TOOLCHAIN_VERSION, TOOLCHAIN_REVISION);
            std::exit(std::fflush(stdout) == 0 ? 0 : 1);
        }
    }
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--", 2) == 0)
            tool_usage_error(cli, "unknown option \"%s\"", argv[i]);
}

// Flags are only ever set, never cleared, so the caller initialises on[], with one entry per
// character of letters.
const char *tool_flags_and_file(const tool_cli &cli, int argc, char **argv, const char *letters, bool *on)
{
    const char *path = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        // With letters "ab", "-b" sets on[1], while "-ab" is rejected. A lone "-" counts as the
        // path, which tool_open_input maps to stdin.
        const char *flag = a[0] == '-' && a[1] && !a[2] ? std::strchr(letters, a[1]) : nullptr;
        if (flag)
            on[flag - letters] = true;
        else if (a[0] == '-' && a[1])
            tool_usage_error(cli, "unknown option \"%s\"", a);
        else if (path)
            tool_usage_error(cli, "only one file is read");
        else
            path = a;
    }
    if (!path)
        tool_usage_error(cli, "an object module is needed");
    return path;
}

void tool_usage_error(const tool_cli &cli, const char *fmt, ...)
{
    std::fprintf(stderr, "%s: ", cli.name);
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
    std::fputc('\n', stderr);
    std::fputs(cli.usage, stderr);
    std::fprintf(stderr, "Try \"%s --help\" for more.\n", cli.name);
    std::exit(1);
}

// Unlike tool_usage_error this returns, leaving the exit status to the caller.
void tool_error(const tool_cli &cli, const char *file, const char *fmt, ...)
{
    std::fprintf(stderr, "%s: %s: ", cli.name, file);
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
    std::fputc('\n', stderr);
}

// Returns null once the failure has been reported.
std::FILE *tool_open_input(const tool_cli &cli, const char *path)
{
    if (std::strcmp(path, "-") == 0)
        return stdin;
    std::FILE *f = std::fopen(path, "rb");
    if (!f)
        tool_error(cli, path, "cannot open: %s", std::strerror(errno));
    return f;
}

// Accepts null and leaves stdin open, so any result of tool_open_input may be passed.
void tool_close_input(std::FILE *f)
{
    if (f && f != stdin)
        std::fclose(f);
}

std::string tool_quoted(const std::string &s, bool upper_hex)
{
    std::string out = "\"";
    // Unsigned, so that byte 0xAB prints as \xab instead of a sign-extended value.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else {
            char b[8];
            std::snprintf(b, sizeof b, upper_hex ? "\\x%02X" : "\\x%02x", c);
            out += b;
        }
    }
    return out + "\"";
}
