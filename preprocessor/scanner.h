// scanner.h - the lexical scanner of the macro language.
//
// In text mode the scanner copies the input to the output, one character late, until the
// metacharacter starts a call; in call mode it returns the call's tokens. Which characters form a
// token depends on the mode variables below, which the grammar's hand-over and actions switch
// token by token.
#pragma once
#include <string>

struct TextLine;

struct Scanner {
    int metachar = '%';
    int current_char = 0;
    bool call_mode = false;
    bool call_started = false;
    bool expression_mode = false;
    bool pattern_argument_mode = false;
    std::string pattern_delimiter;      // the delimiter text that ends the current pattern argument
    int pattern_kind = 0;               // 1 blank, 2 identifier, 3 literal
    int delimiter = ' ';
    bool open_paren_token = false;
    int paren_depth = 0;
    bool while_pending = false;
    bool repeat_pending = false;
    bool skip_group_flag = false;
    bool group_end_flag = false;
    bool body_text_mode = false;
    bool body_from_current_depth = false;
    int if_tail = 0;
    bool starred_definition = false;
    bool literal_mode = false;
    int pending_token = 0;
    int previous_token = 0;
    bool keyword_anywhere = false;
    bool append_blank = false;
    bool local_mode = false;
    bool exit_pending = false;
    bool exit_skip_blocked = false;
    bool expression_error = false;
    bool include_marker_to_buffer = false;
    bool close_paren_pending = false;
    bool then_taken = false;            // set by the IF condition: read the THEN part
    bool else_taken = false;            // set by the IF condition: read the ELSE part
    std::string token_text;             // characters of the current word or argument
    const char *word_text = "";         // pool string: the collected word
    int leading_blank_count = 0;
    bool output_holds_newline = false;  // text copying holds a newline not yet written
    bool body_collecting = false;       // a body text is being collected (include markers go into it)
    int body_end_depth = 0;             // the paren depth at which that body ends
    std::string body_line;              // the body line being collected
    int word_length = 0;                // characters of the collected word, leading white space excluded

    // token values handed to the grammar with the token
    const char *token_string = nullptr;
    TextLine *token_lines = nullptr;
    int token_number = 0;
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
