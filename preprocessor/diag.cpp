// diag.cpp - the error reporter.
//
// A report goes to the standard output stream:
//   **** ERROR 312 (prog.a51, line #40) (12): PREMATURE EOF
// Errors about the macro text (numbers below 30) also put a banner line into the output file and
// print the trace of the calls in progress. The run's exit status is 1 once anything was reported,
// and also when the destination or the standard output could not be written completely.
#include "diag.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "input.h"
#include "output.h"
#include "stacks.h"

Diagnostics diag;

static const char *const error_messages[38] = {
    "MORE ERRORS DETECTED, NOT REPORTED",
    "UNDEFINED MACRO NAME",
    "ILLEGAL EXIT MACRO",
    "FATAL SYSTEM ERROR",
    "ILLEGAL EXPRESSION",
    "MISSING \"FI\" IN \"IF\"",
    "MISSING \"THEN\" IN \"IF\"",
    "ILLEGAL ATTEMPT TO REDEFINE MACRO",
    "MISSING IDENTIFIER IN DEFINE PATTERN",
    "MISSING BALANCED STRING",
    "MISSING LIST ITEM",
    "MISSING DELIMETER",
    "PREMATURE EOF",
    "DYNAMIC STORAGE (MACROS OR ARGUMENTS) OVERFLOW",
    "MACRO STACK OVERFLOW",
    "INPUT STACK OVERFLOW",
    "FATAL SYSTEM ERROR",
    "PATTERN TOO LONG",
    "ILLEGAL METACHARACTER: \"%c\"",
    "UNBALANCED \")\" IN ARGUMENT TO USER DEFINED MACRO",
    "ILLEGAL ASCENDING CALL",
    "",
    "",
    "CANNOT OPEN INCLUDE FILE: \"%s\"",
    "INCLUDE FILE: \"%s\" NESTED TOO DEEPLY",
    "ILLEGAL INCLUDE CALL",
    "MISSING IDENTIFIER IN SET PATTERN",
    "SYNTAX ERROR",
    "UNRECOVERABLE SYNTAX ERROR, PARSER TERMINATED",
    "MISSING IDENTIFIER IN MATCH PATTERN",
    "NO SOURCE FILE",
    "TOO MANY ARGUMENTS",
    "CANNOT OPEN SOURCE FILE: \"%s\"",
    "INPUT AND OUTPUT FILE ARE IDENTICAL",
    "ILLEGAL OPTION: \"%s\"",
    "CANNOT OPEN OUTPUT FILE: \"%s\"",
    "CANNOT OPEN TEMPORARY FILE: \"%s\"",
    "out of memory",
};

// The message text with its one argument put in (a text of any length fits).
static std::string format_message(int k, const char *text, int character)
{
    std::string msg;
    for (const char *p = error_messages[k]; *p; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            msg += text ? text : "(null)";
            ++p;
        } else if (p[0] == '%' && p[1] == 'c') {
            msg += static_cast<char>(character);
            ++p;
        } else {
            msg += *p;
        }
    }
    return msg;
}

static void print_call_trace()
{
    for (int i = cs.trace.top - 2; i >= 0; i -= 2) {
        const char *name = reinterpret_cast<const char *>(cs.trace.slots[i]);
        intptr_t kind = cs.trace.slots[i + 1];
        if (kind == TRACE_CALL)
            std::printf("\t\t\tINSIDE CALL:      %s\n", name ? name : "");
        else if (kind == TRACE_EXPANSION)
            std::printf("\t\t\tINSIDE EXPANSION: %s\n", name ? name : "");
        else
            std::printf("\t\t\tINSIDE EXPANSION: (BUILT-IN)\n");
    }
}

// The report line "**** ERROR 3nn (file, line #n) (previous): message\n" for the current position.
std::string report_line(int number, const char *text, int character)
{
    int k = (number >= 1 && number <= 37) ? number : 0;
    std::string line = "**** ERROR " + std::to_string(number + 300) + " (";
    line += in.current_file_name ? in.current_file_name : "...";
    if (in.current_line >= 1)
        line += ", line #" + std::to_string(in.current_line) + ") (" + std::to_string(diag.previous_error_line) + "): ";
    else
        line += ", command line): ";
    line += format_message(k, text, character);
    line += '\n';
    return line;
}

int report_error(int number, const char *text, int character)
{
    int k = (number >= 1 && number <= 37) ? number : 0;
    std::fputs(report_line(number, text, character).c_str(), stdout);
    if (k < 30) {
        if (out.last_output_char != 0 && out.last_output_char != '\n')
            put_format("\n****> ZARVEX: SYNTAX ERROR <****\n");
        else
            put_format("****> ZARVEX: SYNTAX ERROR <****\n");
        print_call_trace();
        out.last_output_char = '\n';
    }
    diag.error_count += 1;
    diag.previous_error_line = in.current_line;
    return in.current_line;
}

void fatal_error(int number, const char *text)
{
    report_error(number, text);
    finish_run();
}

// A destination that could not be written completely is reported once, like a destination that
// cannot be opened, and the run fails.
static void report_destination_failure()
{
    if (!out.write_failed || out.write_failure_reported)
        return;
    out.write_failure_reported = true;
    in.current_line = 0;
    report_error(ERR_CANNOT_OPEN_OUTPUT, in.destination_name);
}

void check_destination()
{
    flush_output();   // what the buffer holds is written, so that a failure shows now
    if (!out.file || !std::ferror(out.file))
        return;
    out.write_failed = true;
    report_destination_failure();
    finish_run();
}

void finish_run()
{
    close_all_files();
    report_destination_failure();
    // The reports themselves go to the standard output; when that fails, say so where it can be read.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        in.current_line = 0;
        std::fputs(report_line(ERR_CANNOT_OPEN_OUTPUT, STANDARD_OUTPUT_NAME).c_str(), stderr);
        std::exit(1);
    }
    std::exit(diag.error_count >= 1 ? 1 : 0);
}
