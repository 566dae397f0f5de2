// diag.h - numbered error reports, the error banner in the output and the call trace.
#pragma once
#include <cstdint>
#include <string>

struct Diagnostics {
    int error_count = 0;
    int previous_error_line = 0;
};
extern Diagnostics diag;

constexpr int ERR_UNDEFINED_MACRO = 1;
constexpr int ERR_ILLEGAL_EXIT = 2;
constexpr int ERR_ILLEGAL_EXPRESSION = 4;
constexpr int ERR_MISSING_FI = 5;
constexpr int ERR_MISSING_THEN = 6;
constexpr int ERR_REDEFINE = 7;
constexpr int ERR_MISSING_DEFINE_IDENTIFIER = 8;
constexpr int ERR_MISSING_BALANCED_STRING = 9;
constexpr int ERR_MISSING_LIST_ITEM = 10;
constexpr int ERR_MISSING_DELIMITER = 11;
constexpr int ERR_PREMATURE_EOF = 12;
constexpr int ERR_POOL_OVERFLOW = 13;
constexpr int ERR_MACRO_STACK_OVERFLOW = 14;
constexpr int ERR_INPUT_STACK_OVERFLOW = 15;
constexpr int ERR_PATTERN_TOO_LONG = 17;
constexpr int ERR_ILLEGAL_METACHAR = 18;
constexpr int ERR_UNBALANCED_ARGUMENT = 19;
constexpr int ERR_CANNOT_OPEN_INCLUDE = 23;
constexpr int ERR_INCLUDE_TOO_DEEP = 24;
constexpr int ERR_ILLEGAL_INCLUDE = 25;
constexpr int ERR_MISSING_SET_IDENTIFIER = 26;
constexpr int ERR_SYNTAX = 27;
constexpr int ERR_PARSER_TERMINATED = 28;
constexpr int ERR_TOO_MANY_ARGUMENTS = 31;
constexpr int ERR_CANNOT_OPEN_SOURCE = 32;
constexpr int ERR_IDENTICAL_FILES = 33;
constexpr int ERR_ILLEGAL_OPTION = 34;
constexpr int ERR_CANNOT_OPEN_OUTPUT = 35;
constexpr int ERR_CANNOT_OPEN_TEMPORARY = 36;
constexpr int ERR_OUT_OF_MEMORY = 37;

// The argument is the message's single format argument: a string for "%s", a character for "%c".
int report_error(int number, const char *text = nullptr, int character = 0);
// The line report_error prints for that error at the current position.
std::string report_line(int number, const char *text = nullptr, int character = 0);
// Name used in the report when the standard output cannot be written.
constexpr const char *STANDARD_OUTPUT_NAME = "standard output";
// Ends the run with error 35 when writing the destination has failed so far.
void check_destination();
[[noreturn]] void fatal_error(int number, const char *text = nullptr);
[[noreturn]] void finish_run();
