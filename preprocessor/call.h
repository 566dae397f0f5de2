// call.h - calls of user macros and their expansion.
//
// A name after the metacharacter is a parameter or local of the expansion being
// read, a macro, or a variable (begin_call). A macro's arguments are collected
// against its call pattern one by one (begin_argument, argument_done,
// store_argument); then the body and the argument texts are written into the
// expansion file and read back as input (expand_macro). A parameter reference in
// the body makes the reader jump to that argument's text (insert_argument).
// Calls nest inside arguments, bodies, literal texts and expressions: the state
// stack (stacks.h) keeps what the interrupted construct had collected, and the
// finish_* operations put the call's result into it.
#pragma once
#include <cstring>

#include "stacks.h"
#include "symbols.h"

struct Definition;

// What looking up a parameter changes (cs.parameter_index and the symbol table's name buffer),
// kept by a look-ahead that puts it back when it does not act on what it found.
struct LookupState {
    int parameter_index;
    char name_buffer[sizeof Symbols::name_buffer];
};
inline LookupState save_lookup_state()
{
    LookupState s;
    s.parameter_index = cs.parameter_index;
    std::memcpy(s.name_buffer, sym.name_buffer, sizeof s.name_buffer);
    return s;
}
inline void restore_lookup_state(const LookupState &s)
{
    cs.parameter_index = s.parameter_index;
    std::memcpy(sym.name_buffer, s.name_buffer, sizeof s.name_buffer);
}

void begin_call(const char *name);
const char *argument_done();
void store_argument(const char *name, const char *text);
void push_call_state(Definition *d);
void expand_macro(Definition *d);
// expand_macro's steps that the text copier's direct expansion takes too: the expansion is
// entered (traced as one), and d becomes the current expansion once its text is in place.
void enter_expansion();
void make_expansion_current(Definition *d);
void insert_argument(int n);
void expand_result_text();
void finish_nested_call();
void finish_call_in_expression();
void bracket_text(const char *text);
void starred_word_done(const char *word);
void reference_symbol(const char *name);

// False (after error 14) when a nested piece needing `entries` macro-stack entries cannot be begun.
bool macro_stack_has_room(int entries);
