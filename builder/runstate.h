// runstate.h - the builder's run state, below every module that reads it: the options,
// the state a nested run saves and restores, the process-wide facts, and the ways the
// run ends (the exit statuses, the interrupt).
//
// Nothing here calls a module above it: the command runner puts its clean-up on the way
// out into proc.exit_cleanup.
#pragma once

#include <csignal>
#include <string>
#include <vector>

#include "platform.h"

struct Options {
    bool print_lines = false; // print makefile lines while reading (-D)
    bool e = false, i = false, k = false, n = false, q = false, s = false, t = false, w = false;
    int debug = 0;            // -d count
    int dcount = 0;           // -D count
    bool read_rules = true;   // cleared by -r
};

// The state of one run; a nested run saves a copy and puts it back afterwards.
struct RunState {
    Options opt;
    std::string make_name = "bodrin";
    std::vector<std::string> shell_words;
    FileTime start_time = 0;
    bool has_goto = false;
    std::string goto_dir;
    std::string return_dir;   // the directory to change back to while -G is in force
    std::vector<std::string> targets;      // named on the command line
    std::vector<std::string> definitions;  // name=value arguments
    std::vector<std::string> makefiles;    // -f names
    std::vector<std::string> touched;      // -W names
    std::string makeflags_text;
    int level = 0;
};
extern RunState run;

// Process-wide facts that nested runs do not restore.
struct ProcessState {
    volatile std::sig_atomic_t interrupted = 0;
    bool abandoned = false;        // some target was abandoned under -k (exit status 1)
    std::string current_target;    // target whose commands are running; empty: none
    bool has_current_target = false;
    std::string argv0;             // argument 0 of the process
    // Set by the command runner: removes the current target and the inline files on the
    // way out (run_exit calls it; this layer knows neither).
    void (*exit_cleanup)() = nullptr;
};
extern ProcessState proc;

// Program name in every message.
constexpr const char *PROGRAM_NAME = "bodrin";

// The common exit: interrupt notice, proc.exit_cleanup (the current target and the inline
// files), then the process ends with status (-1 gives 255) as output_status leaves it.
[[noreturn]] void run_exit(int status);

// Ends the process with status once every stream is flushed, without tearing down the
// run's tables.
[[noreturn]] void process_end(int status);

// The exit status once standard output is flushed: when echoed commands, listings,
// touch lines or traces did not all reach it, "bodrin: cannot write standard output"
// goes to standard error and a status of 0 becomes 1 (a failure keeps its status).
int output_status(int status);

// Ends the run with status 1 when the interrupt signal has arrived.
void check_interrupt();
