// grammar.h - the grammar's shared state and its entry points.
#pragma once
#include <vector>

#include "scanner.h"

struct Definition;

// The scanner's modes that a call inside an expression may change and an error inside it would
// leave changed.
#define EXPRESSION_CALL_SCANNER_MODES(X)                                                              \
    X(delimiter) X(paren_depth) X(if_tail) X(pattern_argument_mode) X(open_paren_token)              \
    X(while_pending) X(repeat_pending) X(skip_group_flag) X(group_end_flag) X(body_text_mode)        \
    X(body_from_current_depth) X(starred_definition) X(literal_mode) X(keyword_anywhere)             \
    X(append_blank) X(local_mode) X(include_marker_to_buffer) X(close_paren_pending) X(then_taken)   \
    X(else_taken)

// A call begun inside an expression, and what the expression had when it began: what an error
// inside the call gives back when the expression recovers from it.
struct ExpressionCall {
    int state_top, trace_top;            // the state stack and call trace before the call
    int code_start, code_end;            // the expression's code list
    Definition *current_call;
    int parameter_index;
    const char *saved_text;              // the result text the call interrupted (none: empty)
#define EXPRESSION_CALL_FIELD(name) decltype(Scanner::name) name;
    EXPRESSION_CALL_SCANNER_MODES(EXPRESSION_CALL_FIELD)
#undef EXPRESSION_CALL_FIELD
};

struct GrammarState {
    int pending_error = -1;      // the error the next recovery reports instead of a generic one
    bool error_reported = false; // an error was already reported for the construct being read
    std::vector<ExpressionCall> expression_calls;   // innermost last
};
extern GrammarState gram;

int parse_source();              // 0: input read to its end; 1: the parser gave up
// What ends a call at source level once its form has been read: its result is written and it
// leaves the call trace (unless it became an expansion, which leaves it when it ends).
void finish_source_call();
int next_grammar_token();
// Skips the rest of the current parenthesis level up to its closing ')', which is read next.
void skip_rest_of_group();
// A call begins inside an expression (before the scanner leaves expression mode for it), and
// such a call has ended.
void begin_expression_call();
void end_expression_call();
