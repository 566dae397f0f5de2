// grammar.h - the makefile reader and the rule table.
//
// The reader classifies each logical line as a directive (ifdef, ifndef, else,
// endif, include, export), a macro line, a rule line or a command line of the rule
// before it, and enters rules into the table. The table holds target records, file
// records and command records; each kind is kept newest first, with a hash index by
// name. A nested run swaps in an empty table and puts its caller's back afterwards.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform.h"

struct Target;

// One record per name the makefiles mention; the engine keeps its marks here, so a name
// is looked up once, when the reader first meets it.
struct FileRec {
    std::string name;
    FileTime time = NO_TIME;   // the time this run gives the name; NO_TIME: not dealt with yet
    uint32_t hash = 0;         // of name, for the name index
    Target *target = nullptr;  // the rule target of this name, if there is one
    bool busy = false;         // being made right now (meeting it again closes a cycle)
};

struct Command {
    std::string text;    // unexpanded; expanded each time it runs
    bool silent = false; // '@'
    bool ignore = false; // '-'
    bool shell = false;  // '+' (also set once a command is found to need the interpreter)
};

struct Target {
    FileRec *file = nullptr;
    std::vector<FileRec *> deps;
    std::vector<Command *> commands;
    const std::string &name() const { return file->name; }
};

// The file records by name: open addressing over a power of two of slots, at most half
// of them used; each record keeps its hash, so growing the index hashes no name again.
struct NameIndex {
    std::vector<FileRec *> slots;
    size_t used = 0;
};

struct RuleTable {
    std::deque<FileRec> files;     // stable addresses; creation order
    std::deque<Target> targets;
    std::deque<Command> commands;
    NameIndex file_index;          // every file record, so every target through its file
    std::string default_target;    // empty: none
    bool has_default = false;
};
extern RuleTable rules;

// The target whose dependencies are the suffix list (may belong to a caller's table
// in a nested run); null when there is no suffix list.
extern Target *suffix_target;

Target *find_target(std::string_view name);
Target *add_target(std::string_view name);   // finds or creates, with its file record
FileRec *find_file(std::string_view name);
FileRec *add_file(std::string_view name);    // finds or creates

// Adds one rule for each of targets.
void enter_rule(const std::vector<Target *> &targets, const std::vector<FileRec *> &deps,
                const std::vector<Command *> &commands);

// Reads a whole makefile. Returns 0 when f is null, else 1 after closing f. A read error
// is fatal "cannot read NAME", reported where the file was opened (the includer's line).
int read_makefile(std::FILE *f, const std::string &name);

// Makes a command record from the text of a command line ("@-+" prefixes as flags).
Command *parse_command(const std::string &line);
