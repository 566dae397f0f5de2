// action.h - the command runner: expands a target's commands, removes their quoting,
// writes inline files for "<<TAG" words, echoes, and runs each one - as a nested
// builder run in this process, directly, or through the command interpreter - with the
// error handling of -i, -k, -n, -q, -s and the '@' '-' '+' prefixes.
#pragma once

#include <string>
#include <vector>

#include "grammar.h"

// Runs cmds in order for target (null for .INIT and .DONE). Returns 1 when the rest of
// the target's work was abandoned under -k, else 0. Does nothing under -q.
int run_commands(const std::vector<Command *> &cmds, const std::string *target);

// Removes every inline file still on disk (the common exit calls this).
void remove_inline_files();

// Nested runs are levels of recursion in this process: at most MAX_NESTED_RUNS of them are
// open at once, and one per NESTED_RUN_STACK_BYTES of the working stack where that is
// smaller (128 on the usual 8 MiB stack when the large one could not be had). A level
// takes about 3 KiB of stack itself; the rest is room for its own makefile's recursion.
constexpr int MAX_NESTED_RUNS = 1000;
constexpr size_t NESTED_RUN_STACK_BYTES = size_t{64} << 10;

// The number of nested runs that may be open at once on this run's stack.
int nested_run_limit();

// Runs the builder again in this process for a command line's words (words[0] is the
// builder's name); the caller's tables, macros and options come back afterwards. One
// level beyond nested_run_limit() is fatal, naming the limit.
int nested_run(const std::vector<std::string> &words);

// Removes quoting in place: quotes open and close quoted parts and are dropped, and
// backslash escapes of quotes and backslashes give the escaped character.
void unquote(std::string &text);
