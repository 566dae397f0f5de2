// co_error.h - diagnostics of the hex formatters.
//
// Two kinds, both on the standard error stream and both ending the program with
// status 1 (nothing written so far is removed):
//   usage errors  - the message, then the program's whole usage text;
//   fatal errors  - "Fatal: " and the message, no usage text.
// The messages are printf formats with at most one argument.
#pragma once

#include <string>

struct co_output;

struct co_error_state {
    std::string usage;   // the program's usage text, printed after a usage error
    // The output whose buffered records are written out before leaving; set once it is open.
    co_output *output = nullptr;
};
extern co_error_state co_err;

[[noreturn]] void er_usr1(const char *format, const char *text);
[[noreturn]] void er_usr(const char *message);
[[noreturn]] void er_fatal1(const char *format, const char *text);
[[noreturn]] void er_fatal1i(const char *format, long number);
[[noreturn]] void er_fatal(const char *message);
