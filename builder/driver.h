// driver.h - the builder's run state and its driver: options, MAKEFLAGS, macro
// arguments, the rules file, the makefiles, .INIT and .DONE, the exit statuses.
//
// The driver entry runs for the command line (level 0) and again, in the same
// process, for every command that invokes the builder itself (a nested run, which
// saves the run state before and restores it after).
#pragma once

#include <csignal>
#include <string>
#include <vector>

#include "grammar.h"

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
};
extern ProcessState proc;

// Program name in every message.
constexpr const char *PROGRAM_NAME = "bodrin";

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

// The common exit: interrupt notice, removal of the current target and of inline
// files, then the process ends with status (-1 gives 255) as output_status leaves it.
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
