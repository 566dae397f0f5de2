// copier.h - the text copier's shortcuts: the most common work of the scanner's text mode done
// without handing tokens to the parser.
//
// Contract: each shortcut makes the same reads and the same actions, in the same order, as the
// grammar's way would for the same input; it only skips building the tokens. Where it cannot be
// sure of that, it leaves the input untouched and returns false (or takes nothing), and the
// grammar's way follows. The grammar-only build (ZARVEX_GRAMMAR_ONLY: every shortcut off) runs
// every command-line case as the reference, and tests/zarvex-differential compares the two builds
// on generated sources.
//
// Guards: a shortcut is taken only in plain text mode, that is, none of these scanner modes is on:
//   pattern_argument_mode, expression_mode, starred_definition, append_blank, open_paren_token,
//   exit_pending, if_tail, pending_token                        (copier_in_plain_text_mode)
// and, for a simple call at source level, not either of these:
//   keyword_anywhere, group_end_flag, skip_group_flag, while_pending, repeat_pending,
//   body_text_mode, literal_mode, paren_depth != 0
// nor a stack so full that the grammar's way would report an overflow (STACK_SIZE, stacks.h).
// A new scanner mode that changes what text mode reads belongs in copier_in_plain_text_mode.
#pragma once

struct Definition;

// Built with ZARVEX_GRAMMAR_ONLY, everything goes the grammar's way.
#ifdef ZARVEX_GRAMMAR_ONLY
constexpr bool COPIER_SHORTCUTS = false;
#else
constexpr bool COPIER_SHORTCUTS = true;
#endif

// True when the scanner is in plain text mode (the first guard list above).
bool copier_in_plain_text_mode();

// A parameter reference right after the metacharacter in an expansion's text: the reader jumps to
// the argument and the reference ends with an empty result. False when it goes the grammar's way.
bool take_parameter_reference();
// A simple macro call at source level ("name, arguments, end" with single-character delimiters
// and plain argument texts), expanded as the grammar's way would. False when it goes that way.
bool take_simple_call();

// Text runs. `pending` is the character read last and not yet written (text mode writes one
// character late). Each moves the input over the bytes it takes, writes all but the last of them
// behind `pending`, and leaves the last as the new pending character.
// A run of plain bytes of the expansion file, up to a NUL, newline, metacharacter or the end of
// the outermost body.
void copy_expansion_run(int &pending);
// Whole source lines read straight from the source file's buffer: lines without a metacharacter,
// NUL, carriage return or form feed, not starting with '$' (where an include control may stand),
// and short enough to be one line piece.
void copy_source_lines(int &pending);

// Looks at a body just stored for d: when it can be written out without reading it back (see
// copier.cpp), keeps the positions of its parameter references in the record.
void copier_plan_body(Definition *d, int metachar);
