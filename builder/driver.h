// driver.h - the builder's driver: options, MAKEFLAGS, macro arguments, the rules file,
// the makefiles, .INIT and .DONE, the exit statuses, and nested runs.
//
// The driver entry runs for the command line (level 0) and again, in the same
// process, for every command that invokes the builder itself (a nested run, which
// saves the run state before and restores it after).
#pragma once

#include <string>
#include <vector>

#include "runstate.h"

// The usage text exactly as printed for "-?" and for bad options.
const char *usage_text();

// The places searched for the rules file, in order: the current directory, HOME, the
// program's directory + "../etc/", then the installation's configuration directory
// sysconfdir (taken from the program's directory when relative; left out when it names
// the place before it). arg0 is the process's argument 0; home may be null.
std::vector<std::string> rules_file_places(const std::string &arg0, const char *home,
                                           const std::string &sysconfdir);

// Runs the driver steps for the arguments (words[0] is the program name). At level 0
// the result is the process exit status; a nested run returns it to its caller.
int driver_run(const std::vector<std::string> &words);

// Runs the builder again in this process for a command line's words (words[0] is the
// builder's name); the caller's tables, macros and options come back afterwards. One
// level beyond nested_run_limit() is fatal, naming the limit. The command runner calls it
// through the runner it is given by action_start.
int nested_run(const std::vector<std::string> &words);

// Nested runs are levels of recursion in this process: at most MAX_NESTED_RUNS of them are
// open at once, and one per NESTED_RUN_STACK_BYTES of the working stack where that is
// smaller (128 on the usual 8 MiB stack when the large one could not be had). A level
// takes about 3 KiB of stack itself; the rest is room for its own makefile's recursion.
constexpr int MAX_NESTED_RUNS = 1000;
constexpr size_t NESTED_RUN_STACK_BYTES = size_t{64} << 10;

// The number of nested runs that may be open at once on this run's stack.
int nested_run_limit();
