// driver.cpp - command line, destination, initialisation order and exit status of the
// preprocessor.
//
//     zarvex [option] source destination
//
// The destination defaults to the source's file name, without directory and last extension, with
// ".src" appended, in the current directory. The run ends through finish_run: status 1 when any
// error was reported or a write failed, else 0.
#include "driver.h"

#include <cstdio>
#include <string>

#include "diag.h"
#include "grammar.h"
#include "input.h"
#include "scanner.h"
#include "startup.h"
#include "storage.h"
#include "symbols.h"

static std::string usage_text(const char *program)
{
    std::string text = "Usage:\n";
    text += "       " + std::string(program) + " [option] source destination\n";
    text += "\nSummary of options:\n";
    text += "       -?         display invocation syntax\n";
    text += "       -V         display version header only\n";
    return text;
}

int zarvex_main(int argc, char **argv)
{
    install_out_of_memory_handler();
    const char *program = argc > 0 ? argv[0] : "zarvex";
    std::string usage = usage_text(program);
    // Before any file is known a report reads "**** ERROR 335 (..., command line): ...".
    std::string write_error = report_line(ERR_CANNOT_OPEN_OUTPUT, STANDARD_OUTPUT_NAME);
    startup_step(argc, argv, {"8051 macro preprocessor", usage.c_str(), 0, write_error.c_str()});

    if (argc < 2) {
        std::fputs(usage.c_str(), stdout);
        finish_run();
    }
    if (argv[1][0] == '-')
        fatal_error(ERR_ILLEGAL_OPTION, argv[1]);
    if (argc > 3)
        fatal_error(ERR_TOO_MANY_ARGUMENTS);

    in.current_line = 1;
    in.current_file_name = keep_file_name(argv[1]);
    in.destination_name = argc == 3 ? keep_file_name(argv[2]) : nullptr;
    open_files(false);

    install_keywords();
    pool_init();
    reset_scanner_state();
    gram.pending_error = -1;
    in.file_stack.clear();
    in.include_value_stack.clear();

    if (parse_source() != 0)
        fatal_error(ERR_PARSER_TERMINATED);
    finish_run();
}
