// builtin.cpp - the built-in functions other than DEFINE, EVAL and SET.
//
// Each action leaves the call's result in the result text. Numbers are written
// by format_number; the string comparisons yield "-01H" (true) or "00H".
// WHILE and REPEAT run from the loop text stored in the expansion file: at the
// end of a pass the text is rewound and read again, each WHILE pass as a call
// of its own, the REPEAT passes inside one call whose result grows by the
// pass's text each time.
#include "builtin.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "call.h"
#include "diag.h"
#include "expr.h"
#include "grammar.h"
#include "input.h"
#include "macro.h"
#include "output.h"
#include "result.h"
#include "scanner.h"
#include "stacks.h"
#include "storage.h"
#include "symbols.h"
#include "tokens.h"

namespace {

constexpr int REPEAT_STACK_SIZE = 8;

struct Builtins {
    int16_t repeat_count = 0;
    int16_t repeat_stack[REPEAT_STACK_SIZE] = {};
    int repeat_top = 0;
};
Builtins bi;

bool is_white(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

void push_repeat_count(int16_t v)
{
    if (bi.repeat_top >= REPEAT_STACK_SIZE) {
        report_error(ERR_MACRO_STACK_OVERFLOW);
        return;
    }
    bi.repeat_stack[bi.repeat_top++] = v;
}

int16_t pop_repeat_count() { return bi.repeat_top > 0 ? bi.repeat_stack[--bi.repeat_top] : 0; }

void set_result(const std::string &text)
{
    reset_result_text();
    set_result_string(pool_copy(text.c_str()));
}

// The pass's text becomes the call's result (the scanner puts it in front of the next pass).
void keep_pass_text(const char *text)
{
    set_result(text ? text : "");
    unread_pending();
}

// Splits text at the first occurrence of a delimiter of the given kind (as in call patterns).
void split_text(const std::string &text, const std::string &delimiter, int kind, std::string &first,
                std::string &rest)
{
    size_t n = text.size();
    size_t i = 0;
    if (kind == DELIMITER_LITERAL) {
        size_t at = delimiter.empty() ? std::string::npos : text.find(delimiter);
        if (at == std::string::npos) {
            first = text;
        } else {
            first = text.substr(0, at);
            rest = text.substr(at + delimiter.size());
        }
        return;
    }
    if (kind == DELIMITER_BLANK) {
        while (i < n && !is_white(static_cast<unsigned char>(text[i])))
            ++i;
        first = text.substr(0, i);
        while (i < n && is_white(static_cast<unsigned char>(text[i])))
            ++i;
        rest = text.substr(i);
        return;
    }
    // Identifier delimiter: the first part grows word by word until the delimiter follows.
    while (i < n) {
        size_t word = i;
        while (i < n && !is_white(static_cast<unsigned char>(text[i])))
            ++i;
        first.append(text, word, i - word);
        if (i >= n)
            break;
        char ended_by = text[i];
        while (i < n && is_white(static_cast<unsigned char>(text[i])))
            ++i;
        if (!delimiter.empty() && text.compare(i, delimiter.size(), delimiter) == 0) {
            i += delimiter.size();
            while (i < n && is_white(static_cast<unsigned char>(text[i])))
                ++i;
            rest = text.substr(i);
            return;
        }
        first += ended_by;
    }
}

void assign_match_variable(const char *name, const std::string &value)
{
    normalize_name(name);
    if (check_identifier())
        assign_text_variable(value.c_str());
}

} // namespace

void clear_repeat_stack() { bi.repeat_top = 0; }

void builtin_metachar(const char *text)
{
    int c = static_cast<unsigned char>(text ? text[0] : 0);
    reset_result_text();
    if (std::isalpha(c) || std::isdigit(c) || is_white(c) || c == '(' || c == ')' || c == '*') {
        report_error(ERR_ILLEGAL_METACHAR, nullptr, c);
        return;
    }
    scan.metachar = c;
}

void builtin_compare(int token, const char *a, const char *b)
{
    int order = std::strcmp(a ? a : "", b ? b : "");   // compares the bytes as unsigned
    bool holds = false;
    switch (token) {
    case T_EQS: holds = order == 0; break;
    case T_NES: holds = order != 0; break;
    case T_LTS: holds = order < 0; break;
    case T_LES: holds = order <= 0; break;
    case T_GTS: holds = order > 0; break;
    case T_GES: holds = order >= 0; break;
    default: break;
    }
    set_result(holds ? "-01H" : "00H");
}

void step_if_condition()
{
    int32_t v = pop_value();
    bool then_part = v != 0 || scan.expression_error;
    scan.then_taken = then_part;
    scan.else_taken = !then_part;
}

void builtin_if(const char *part)
{
    reset_result_text();
    if (part)
        set_result_string(pool_copy(part));
    unread_pending();
    scan.open_paren_token = false;
    out.marker_pending = true;
}

void step_while_condition()
{
    if (pop_value() == 0)
        scan.skip_group_flag = true;
    scan.while_pending = true;
}

void builtin_while_pass(const char *body)
{
    keep_pass_text(body);
    if (scan.group_end_flag || scan.exit_pending) {
        scan.group_end_flag = false;
        scan.exit_pending = false;
    } else {
        rewind_loop_text(T_WHILE);
        scan.open_paren_token = true;
    }
    scan.exit_skip_blocked = false;
}

void step_repeat_count()
{
    int16_t n = read_hex_value(result_text());
    if (in.reading_expansion)
        push_repeat_count(bi.repeat_count);
    bi.repeat_count = n;
    if (n > 0) {
        scan.open_paren_token = true;
        scan.repeat_pending = true;
    } else {
        scan.skip_group_flag = true;
    }
    reset_result_text();
}

void builtin_repeat_pass(const char *body)
{
    if (scan.exit_pending) {
        scan.exit_pending = false;
        bi.repeat_count = 1;   // this pass is the last
    }
    int16_t before = bi.repeat_count;
    bi.repeat_count = static_cast<int16_t>(before - 1);
    if (before <= 1) {
        scan.group_end_flag = true;
        bi.repeat_count = pop_repeat_count();
    } else {
        rewind_loop_text(T_REPEAT);
        scan.open_paren_token = true;
        scan.delimiter = ')';
    }
    keep_pass_text(body);
}

void builtin_exit()
{
    if (cs.expansion_depth > 0) {
        scan.exit_pending = true;
        return;
    }
    unread_pending();
    scan.pending_token = 0;
    report_error(ERR_ILLEGAL_EXIT);
}

void builtin_len(const char *text)
{
    reset_result_text();
    format_number(static_cast<int>(std::strlen(text ? text : "")));
}

void builtin_substr(const char *text)
{
    int16_t length = static_cast<int16_t>(pop_value());
    int16_t start = static_cast<int16_t>(pop_value());
    reset_result_text();
    scan.expression_mode = false;
    std::string s = text ? text : "";
    long n = static_cast<long>(s.size());
    // A negative start or length counts as 0: the result is empty.
    if (start <= 0 || start > n || length <= 0)
        return;
    set_result_string(pool_copy(s.substr(static_cast<size_t>(start - 1), static_cast<size_t>(length)).c_str()));
}

void builtin_match(const char *pattern, const char *text)
{
    const char *cursor = pattern ? pattern : "";
    const char *id1 = read_identifier(cursor);
    const char *delimiter = read_delimiter(cursor);
    int kind = scan.pattern_kind;
    const char *id2 = read_identifier(cursor);
    reset_result_text();
    if (!id1 || !id2 || gram.error_reported)
        return;   // error 8 was reported: no assignment
    std::string whole = text ? text : "";
    std::string first, rest;
    split_text(whole, delimiter ? delimiter : "", kind, first, rest);
    std::string name2 = id2;   // id1's assignment may reuse the pool
    assign_match_variable(id1, first.empty() ? whole : first);
    assign_match_variable(name2.c_str(), rest);
}

void builtin_in()
{
    unread_pending();
    reset_result_text();
    std::string line;
    if (scan.literal_mode) {
        line += static_cast<char>(scan.metachar);
        line += '(';
    }
    std::fputs("\n>", stderr);
    std::fflush(stderr);
    int c;
    while ((c = std::getchar()) != EOF && c != '\n')
        line += static_cast<char>(c);
    if (c == '\n' && !line.empty() && line.back() == '\r')
        line.pop_back();   // the standard input is a text stream
    if (scan.literal_mode)
        line += ')';
    set_result_string(pool_copy(line.c_str()));
    expand_result_text();
}

void builtin_out(const char *text)
{
    std::fputs(text ? text : "", stderr);
    reset_result_text();
}

void builtin_include(const char *name)
{
    if (!in.include_line)
        return;
    unread_pending();
    if (macro_stack_has_room(2) && push_include(name ? name : "")) {
        // The newline that ends the rewritten include line is consumed here and never written.
        scan.current_char = next_char();
        in.current_line = 1;
        in.expansion_newlines = 0;
        if (in.reading_expansion) {
            // Inside the expansion file the included text becomes a piece of its own,
            // ended by a NUL and a form feed, so that its end leaves the include file.
            begin_expansion_piece();
            in.writing_expansion = true;
            copy_reader_text(in.input_file);
            unread_char(0);
            unread_char('\f');
            in.writing_expansion = false;
        }
    }
    in.include_line = false;
}
