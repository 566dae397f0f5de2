// grammar.h - the grammar's shared state and its entry points.
#pragma once
#include <vector>

struct Definition;

// A call begun inside an expression, and what the expression had when it began: what an error
// inside the call gives back when the expression recovers from it.
struct ExpressionCall {
    int state_top, trace_top;            // the state stack and call trace before the call
    int code_start, code_end;            // the expression's code list
    Definition *current_call;
    int parameter_index;
    const char *saved_text;              // the result text the call interrupted
    // the scanner's modes
    int delimiter, paren_depth, if_tail;
    bool pattern_argument_mode, open_paren_token, while_pending, repeat_pending, skip_group_flag,
        group_end_flag, body_text_mode, body_from_current_depth, starred_definition, literal_mode,
        keyword_anywhere, append_blank, local_mode, include_marker_to_buffer, close_paren_pending,
        then_taken, else_taken;
};

struct GrammarState {
    int pending_error = -1;      // the error the next recovery reports instead of a generic one
    bool error_reported = false; // an error was already reported for the construct being read
    std::vector<ExpressionCall> expression_calls;   // innermost last
};
extern GrammarState gram;

int parse_source();              // 0: input read to its end; 1: the parser gave up
int next_grammar_token();
// Skips the rest of the current parenthesis level up to its closing ')', which is read next.
void skip_rest_of_group();
// A call begins inside an expression (before the scanner leaves expression mode for it), and
// such a call has ended.
void begin_expression_call();
void end_expression_call();
