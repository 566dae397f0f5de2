// main.cpp - quelto, the IEEE-695 formatter: converts one load file into one
// IEEE-695 object module.
//
// The run: start-up step, options, environment, input and output, the eight
// parts in file order, then the header part rewritten in place with the real
// part positions and the environment and section parts rewritten with what
// the later parts learnt (tool code, memory types).
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "environ.h"
#include "input.h"
#include "output.h"
#include "p6.h"
#include "parts.h"
#include "startup.h"

namespace {

const char usage_text[] =
    "Usage: quelto [-s<startaddr>] [-c] infile outfile\n"
    "       quelto -V\n"
    "       quelto -?\n"
    "\n"
    "Explanation of options:\n"
    "       -?            : Display explanation of options\n"
    "       -V            : Display version header\n"
    "       -c            : no distinction between parameters and automatics and no\n"
    "                     :   stack adjustments.\n"
    "                     :   This option makes the output strict IEEE-695.\n"
    "       -s<startaddr> : Define (hex) execution start address of IEEE file\n"
    "\n";

[[noreturn]] void usage_exit()
{
    std::fputs(usage_text, stdout);
    std::exit(1);
}

// "-s<hex>" and "-h<decimal>" are read as scanf's "%lx" and "%d" read them
// with a 32-bit long: leading blanks and a sign are taken, at least one digit
// must follow, and what comes after the number is not looked at. A number too
// large for 32 bits is clamped (0xFFFFFFFF, INT32_MIN/INT32_MAX) instead of
// being undefined; a minus sign negates in 32 bits ("-s-2" is 0xFFFFFFFE).
bool scan_hex(const char *text, uint32_t &value)
{
    const char *p = text;
    while (std::isspace(static_cast<unsigned char>(*p)))
        p++;
    const bool negative = *p == '-';
    char *end;
    errno = 0;
    const unsigned long long v = std::strtoull(text, &end, 16);
    if (end == text)
        return false;
    // strtoull negated the number in 64 bits; take the magnitude back.
    const unsigned long long magnitude = errno == ERANGE ? v : negative ? 0 - v : v;
    if (errno == ERANGE || magnitude > UINT32_MAX)
        value = UINT32_MAX;
    else
        value = negative ? 0u - static_cast<uint32_t>(magnitude) : static_cast<uint32_t>(magnitude);
    return true;
}

bool scan_decimal(const char *text, int32_t &value)
{
    char *end;
    const long v = std::strtol(text, &end, 10);
    if (end == text)
        return false;
    value = static_cast<int32_t>(std::clamp<long>(v, INT32_MIN, INT32_MAX));
    return true;
}

struct Files {
    const char *in = nullptr;
    const char *out = nullptr;
};

Files parse_options(int argc, char **argv)
{
    Files files;
    bool error = false;
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        if (arg[0] != '-') {
            if (!files.in)
                files.in = arg;
            else if (!files.out)
                files.out = arg;
            else
                error = true;
        } else if (std::strncmp(arg, "-s", 2) == 0 && scan_hex(arg + 2, ma_options.startaddr)) {
        } else if (std::strncmp(arg, "-h", 2) == 0 && scan_decimal(arg + 2, ma_options.hostcode)) {
        } else if (std::strcmp(arg, "-c") == 0) {
            ma_options.compmode |= MA_COMPMODE_STRICT;
        } else if (std::strcmp(arg, "-8051") == 0) {
            env_settarget(1);
        } else if (std::strcmp(arg, "-68000") == 0) {
            env_settarget(3);
        } else if (std::strcmp(arg, "-z80") == 0 || std::strcmp(arg, "-Z80") == 0) {
            env_settarget(4);
        } else {
            error = true;
        }
    }
    if (error || !files.out)
        usage_exit();
    return files;
}

}  // namespace

int main(int argc, char **argv)
{
    startup_step(argc, argv, {"8051 IEEE695 formatter", usage_text, 0, "Fatal error: cannot write standard output\n"});
    const Files files = parse_options(argc, argv);

    env_init();
    inp_init(files.in);
    out_init_apart_from(files.out, files.in);
    p1_setmodule(inp_stripsuffix(files.in).c_str());

    p1_gen();
    p2_gen();
    p3_gen();
    p4_gen();
    p5_gen();
    p6_gen();
    p7_gen();
    p8_gen();

    out_seek(0);
    p1_gen();
    out_seek(part_positions.p3pos);
    p3_gen();
    p4_gen();

    out_close();
    inp_close();
    // The warnings went to the standard output; a run whose messages were lost
    // does not end as a success. The message can only go to the error stream.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs("Fatal error: cannot write standard output\n", stderr);
        return 1;
    }
    return 0;
}
