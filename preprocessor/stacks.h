// stacks.h - the state stack, the call trace and the macro stack, and the state of calls and
// expansions in progress.
//
// The state stack keeps what an interrupted argument, body or expression had collected; the call
// trace keeps (name, kind) pairs of the calls in progress for error reports (kind 0 call, 1
// expansion, other built-in); the macro stack keeps saved read positions of the expansion file and
// the names of interrupted expansions. Entries are word-sized: numbers or pointers to texts. The call
// trace's names are copies kept in trace_names, one per pair.
#pragma once
#include <cstdint>
#include <string>

struct Definition;

constexpr int STACK_SIZE = 256;   // entries each of the three stacks holds

struct WordStack {
    intptr_t slots[STACK_SIZE] = {};
    bool is_text[STACK_SIZE] = {};   // the entry was pushed as a text
    int top = 0;              // number of entries held
    int overflow_error;       // reported when a push finds the stack full
};

constexpr int TRACE_CALL = 0;
constexpr int TRACE_EXPANSION = 1;
constexpr int TRACE_BUILTIN = 2;

struct CallStacks {
    WordStack state{{}, {}, 0, 15};
    WordStack trace{{}, {}, 0, 15};
    WordStack macro{{}, {}, 0, 14};
    Definition *current_expansion = nullptr;
    Definition *current_call = nullptr;
    int parameter_index = 0;
    int expansion_depth = 0;
    bool include_entered = false;
    bool keep_position = false;
    bool macro_overflowed = false;   // error 14 was reported; the pieces open then still unwind
    bool input_overflowed = false;   // error 15 was reported; the expansions open then still unwind
    std::string trace_names[STACK_SIZE / 2];    // the names the call trace's pairs point to
    int trace_base = 0;              // the call trace's height when the expansion file was opened
};
extern CallStacks cs;

bool stack_push(WordStack &s, intptr_t v);   // false (after the overflow report) when full
intptr_t stack_pop(WordStack &s);            // empty: the first slot's contents, stack stays empty
// Pops a number. An entry that was pushed as a text (the stack got out of step after a syntax
// error) gives 0, not the text's address, so that what follows does not depend on where the text
// happens to lie in memory.
intptr_t pop_number(WordStack &s);
void push_text(WordStack &s, const char *t);
// Pops a text. An entry that was not pushed as a text (the stack got out of step after a syntax
// error) or an empty stack gives the empty text; pop_name gives none instead.
const char *pop_text(WordStack &s);
const char *pop_name(WordStack &s);

void trace_push(const char *name, int kind);
void trace_pop_pair();
void trace_set_top_kind(int kind);
int trace_top_kind();
void trace_clear();
// Drops the expansion pairs at or above height `base`, keeping the others in order: when the
// expansion file is left, no expansion begun in it is open any more, but the pair of one whose
// body ended while a call begun in it was still reading its arguments is still there.
void trace_drop_expansions(int base);
// Empties the state stack (error recovery).
void state_stack_clear();
