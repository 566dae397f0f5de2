// builtin.h - the built-in functions: METACHAR, the string comparisons,
// IF/THEN/ELSE/FI, WHILE, REPEAT, EXIT, LEN, SUBSTR, MATCH, IN, OUT, INCLUDE.
// (EVAL and SET are in expr.cpp.)
//
// The grammar calls one action per built-in when its production is complete;
// the condition and count steps run inside the expression code (run_code) at
// the end of the IF, WHILE and REPEAT expressions.
#pragma once

void builtin_metachar(const char *text);
void builtin_compare(int token, const char *a, const char *b);   // token: T_EQS .. T_GES
void builtin_if(const char *part);          // at FI; the part that was read, or nullptr
void builtin_while_pass(const char *body);
void builtin_repeat_pass(const char *body);
void builtin_exit();
void builtin_len(const char *text);
void builtin_substr(const char *text);      // start and length are on the value stack
void builtin_match(const char *pattern, const char *text);
void builtin_in();
void builtin_out(const char *text);
void builtin_include(const char *name);

// Code steps run by run_code after the EVAL-finish (and low-bit test) steps.
void step_if_condition();
void step_while_condition();
void step_repeat_count();

void clear_repeat_stack();                  // error recovery
