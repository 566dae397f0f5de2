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

// The builder's own run for the words of a nested command (the driver's, which lies above
// this layer).
using NestedRunner = int (*)(const std::vector<std::string> &words);

// Readies the command runner: nested commands go to nested, and every exit removes the
// current target and the inline files.
void action_start(NestedRunner nested);

// Removes the current target (unless it is a dependency of .PRECIOUS) and clears it.
void remove_current_target();

// Removes quoting in place: quotes open and close quoted parts and are dropped, and
// backslash escapes of quotes and backslashes give the escaped character.
void unquote(std::string &text);
