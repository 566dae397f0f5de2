// make.h - the make engine: brings a target up to date by comparing file times
// through its dependencies, applies suffix rules and .DEFAULT where a target has no
// commands of its own, sets the macros the commands use, touches instead of
// rebuilding under -t and traces time comparisons under -d. The commands themselves go
// to the command runner (action), the layer below.
#pragma once

#include <string>
#include <unordered_set>

#include "grammar.h"

struct EngineState {
    // Set once any target would have its commands run or be touched; the driver's
    // -q exit status is 1 exactly when this is set.
    bool out_of_date = false;
    // Names without a file record being made right now (those with one are marked in it):
    // meeting one again is a dependency cycle.
    std::unordered_set<std::string> busy_names;
    // Counts the times commands ran or a target was touched, so a file's time is looked
    // at again only when something may have changed it.
    unsigned long rebuilds = 0;
    // The target whose dependency macros ($? $! $(?F) $(!F)) are due, with its time: they
    // are defined from it only when commands are about to be expanded. Null: none due.
    const Target *due_target = nullptr;
    FileTime due_time = NO_TIME;
};
extern EngineState engine;

// Brings name up to date; top is set for command-line and default targets. Returns the
// make result: 1 when the name was rebuilt, made by a rule or exists, else 0.
int make_target(const std::string &name, bool top);

// The same for a name's file record.
int make_file(FileRec *file, bool top);

// Suffix rules and .DEFAULT for name (rec is its file record or null, target its rule
// target or null); force is set when the target's own dependencies are newer than it.
int default_rules(const std::string &name, FileRec *rec, Target *target, bool top, bool force);

// Defines the dependency macros that are due (see EngineState), if any.
void define_due_macros();

// The file's time; when it does not exist, run.start_time if missing_is_now, else NO_TIME.
FileTime file_time(const std::string &name, bool missing_is_now);

// Prints "touch NAME" and sets the file's time to now, creating it empty when missing.
void touch(const std::string &name);
