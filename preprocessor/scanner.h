// scanner.h - the lexical scanner of the macro language.
//
// In text mode the scanner copies the input to the output, one character late, until the
// metacharacter starts a call; in call mode it returns the call's tokens. Which characters form a
// token depends on the mode variables below, which the grammar's hand-over and actions switch
// token by token.
#pragma once
#include <string>

#include "symbols.h"


// The scanner's modes and the current token. Most modes are switched by the grammar's actions
// (grammar.y) and the built-ins (builtin.cpp) between two tokens; "set by" names who else does.
struct Scanner {
    int metachar = '%';                 // the character that starts a call; METACHAR (builtin.cpp) changes it
    int current_char = 0;               // the character read last (-1: end of input); every reader sets it
    bool call_mode = false;             // in a call: tokens, not text copying; copy_text and the call ends
    bool call_started = false;          // a metacharacter began a call that copy_text hands over
    bool expression_mode = false;       // tokens of an expression (EVAL, IF, WHILE, SET ...); grammar, expr.cpp
    bool pattern_argument_mode = false; // reading a macro argument up to pattern_delimiter; call.cpp
    std::string pattern_delimiter;      // the delimiter text that ends the current pattern argument; call.cpp
    int pattern_kind = DELIMITER_BLANK; // its DelimiterKind (symbols.h); read_delimiter, begin_argument
    int delimiter = ' ';                // what ends a word in this call (' ' for any word end, ',' ')' '(')
    bool open_paren_token = false;      // the next '(' is a token of its own (after a keyword)
    int paren_depth = 0;                // open parentheses in the current argument or body
    bool while_pending = false;         // WHILE: store the loop's text before reading its condition
    bool repeat_pending = false;        // REPEAT: the same for its body
    bool skip_group_flag = false;       // the next group is passed over (a loop that ends, an IF part not taken)
    bool group_end_flag = false;        // hand a GROUP_END token over next
    bool body_text_mode = false;        // the next token is a body text (collect_body_text); grammar, macro.cpp
    bool body_from_current_depth = false; // that body ends at the current paren depth, not a saved one
    int if_tail = 0;                    // after an IF part: 1 FI expected, 2 ELSE or FI expected
    bool starred_definition = false;    // inside the pattern of a starred DEFINE: calls are not expanded
    bool literal_mode = false;          // a bracketed literal text: calls in it are kept as written
    int pending_token = 0;              // a token already read, handed over next (its character is current_char)
    int previous_token = 0;             // the token handed over last
    bool keyword_anywhere = false;      // keywords are recognised without a metacharacter (THEN, ELSE, FI, LOCAL)
    bool append_blank = false;          // words of MATCH and DEFINE patterns keep a blank after them
    bool local_mode = false;            // reading a LOCAL list; macro.cpp ends it
    bool exit_pending = false;          // EXIT was called: the rest of the expansion is read over; builtin.cpp
    bool exit_skip_blocked = false;     // ...but not while a WHILE or REPEAT pass is being stored
    bool expression_error = false;      // the expression just read had an error (IF then takes its THEN part)
    bool include_marker_to_buffer = false; // an include file opened inside a body writes its marker to the result
    bool close_paren_pending = false;   // a ')' still belongs to a word of an append_blank pattern
    bool then_taken = false;            // set by the IF condition: read the THEN part
    bool else_taken = false;            // set by the IF condition: read the ELSE part
    std::string token_text;             // characters of the current word or argument
    const char *word_text = "";         // pool string: the collected word
    int leading_blank_count = 0;        // white space characters at the start of token_text
    bool output_holds_newline = false;  // text copying holds a newline not yet written
    bool body_collecting = false;       // a body text is being collected (include markers go into it)
    int body_end_depth = 0;             // the paren depth at which that body ends
    std::string body_line;              // the body line being collected
    int word_length = 0;                // characters of the collected word, leading white space excluded

    // token values handed to the grammar with the token
    const char *token_string = nullptr; // the text of a TEXT, name or keyword token
    TextLine *token_lines = nullptr;    // the lines of a BODY_TEXT token
    int token_number = 0;               // the value of a NUMBER token
};
extern Scanner scan;

int next_token();
void save_call_state();
TextLine *collect_body_text();
bool is_word_end(int &ch);
int after_metachar();
void reset_scanner_state();
// Empties the current word or argument (the start of every token).
void reset_token_state();

// If a token is pending, the current character is stepped back and the pending token dropped.
void unread_pending();
// Appends to the body text being collected (the include-end marker while a body is read).
void append_to_body_text(const char *text);
