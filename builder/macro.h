// macro.h - the builder's macros: the table with its link to the environment,
// protection, levels for nested runs, macro lines and "$" expansion.
//
// The table is a list with the newest record first, as lookups see it; an index by
// name gives the newest record of each name at once. A nested run raises the level:
// definitions made then shadow the caller's records instead of changing them, and
// leaving the level drops every record made since, so the caller's macros come back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct Macro {
    std::string name;
    std::optional<std::string> value; // none: undefined
    int in_use = 0;                    // raised while the value is being expanded
    bool protect = false;
    int level = 0;
    Macro *older = nullptr;            // the record of the same name it shadows
};

// The record for name; created (from the environment variable of that name, if
// set) when missing. Fatal "Loop detected while expanding NAME" when it is in use.
Macro *lookup_macro(const std::string &name, bool protect = false);

// Sets a macro (unless it is protected and protect is clear).
void define_macro(const std::string &name, const std::string &value, bool protect = false);

// Handles a makefile line that contains '=' ("NAME = value", "NAME += value").
int macro_line(const std::string &line, bool protect = false);

// Replaces every "$" reference of text. defining names the macro whose definition is
// being expanded (references to other macros are then kept as they are), or is null.
std::string expand(const std::string &text, const std::string *defining = nullptr);

// Levels for nested runs: macro_push_level raises the level and returns a mark;
// macro_pop_level(mark) removes every record made since and lowers the level again.
size_t macro_push_level();
void macro_pop_level(size_t mark);
int macro_level();
