// main.cpp - brisal, the 8051 OMF-51 formatter.
//
// Converts one load file into one absolute OMF-51 object module: the module
// header, the debug items and scope records of every module in the load file
// (left out with "-r"), content records for every section with stored bytes,
// and the module end.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "loadfile.h"
#include "o_debug.h"
#include "o_envir.h"
#include "o_error.h"
#include "o_input.h"
#include "o_output.h"
#include "o_section.h"
#include "startup.h"
#include "o_util.h"

namespace {

const char USAGE[] =
    "Usage: brisal [-r] infile outfile\n"
    "       brisal -V\n"
    "       brisal -?\n"
    "\n"
    "Explanation of options:\n"
    "               -? : Display explanation of options\n"
    "               -V : Display version header\n"
    "               -r : Convert code part only\n"
    "\n";

struct Options {
    bool debug = true;
    const char *input = nullptr;
    const char *output = nullptr;
};

[[noreturn]] void usage()
{
    std::fputs(USAGE, stdout);
    std::exit(1);
}

Options parse_arguments(int argc, char **argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (arg[0] == '-') {
            if (arg[1] != 'r')
                usage();
            o.debug = false;
        } else if (!o.input) {
            o.input = arg;
        } else if (!o.output) {
            o.output = arg;
        } else {
            usage();
        }
    }
    if (!o.input || !o.output)
        usage();
    return o;
}

// Opening the output truncates it; when it is the input file itself the input
// would be lost before it is read, so that is refused.
void refuse_output_over_input(const char *input, const char *output)
{
    if (lf_output_is_input(output, input))
        err_fatal("Cannot open \"%s\" for output.\n", output);
}

// Content records for every section with stored bytes, split by the range
// records when the load file has them.
void write_contents()
{
    for (size_t i = 0; i < sec_count(); ++i) {
        const Section &s = sec_entry(i);
        if (s.file_size == 0)
            continue;
        in_seek_content(s.file_offset);
        uint32_t start = s.address, length = s.file_size, remaining = s.file_size;
        while (remaining > 0) {
            if (env_intel())
                in_getrange(start, length);
            if (length > remaining)
                err_fatal("inconsistent range records");
            remaining -= length;
            out_recs_content(static_cast<uint16_t>(start & 0xFFFF), length);
        }
    }
}

}  // namespace

int main(int argc, char **argv)
{
    startup_step(argc, argv,
                 {"8051 BRISAL formatter", USAGE, 0, "Write error (standard output)\n( fatal )\n"});
    Options o = parse_arguments(argc, argv);

    in_open(o.input);
    refuse_output_over_input(o.input, o.output);
    out_open(o.output);
    std::string name = ut_basename(o.input);

    in_headers();
    out_head_module(name);
    if (o.debug)
        debug_parse();
    write_contents();
    out_end_module(name);
    out_close();
    return 0;
}
