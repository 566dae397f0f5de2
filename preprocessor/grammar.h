// grammar.h - the grammar's shared state and its entry points.
#pragma once

struct GrammarState {
    int pending_error = -1;      // the error the next recovery reports instead of a generic one
    bool error_reported = false; // an error was already reported for the construct being read
};
extern GrammarState gram;

int parse_source();              // 0: input read to its end; 1: the parser gave up
int next_grammar_token();
// Skips the rest of the current parenthesis level up to its closing ')', which is read next.
void skip_rest_of_group();
