// call.cpp - calls of user macros and their expansion.
//
// Layout of an expansion in the expansion file: the body's characters (wrapped
// in the metacharacter, '(' and ')' for a starred call), a blank when nothing in
// the expansion file was being read (an outermost expansion), a NUL, then each
// argument's text followed by a NUL, in parameter order. A parameter reference
// read from the body skips forward over n NULs to the start of argument n; the
// argument's own NUL then returns the reader to the body.
#include "call.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <string>

#include "diag.h"
#include "grammar.h"
#include "input.h"
#include "result.h"
#include "scanner.h"
#include "stacks.h"
#include "storage.h"
#include "symbols.h"
#include "tokens.h"

namespace {

bool is_white(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Reads characters, counting newlines, up to the first that is not white space, and steps it back.
void skip_blanks()
{
    for (;;) {
        int c = next_char();
        scan.current_char = c;
        if (c < 0 || !is_white(c)) {
            if (c >= 0)
                unread_char(c);
            return;
        }
        count_newline(c);
    }
}

DelimiterNode *delimiter_at(Definition *d, int n)
{
    DelimiterNode *c = d ? d->delimiters : nullptr;
    for (int i = 1; c && i < n; ++i)
        c = c->next;
    return c;
}

// Reads the leading delimiter of a call and checks it character by character.
void match_literal(const std::string &text)
{
    for (unsigned char expected : text) {
        int c = next_char();
        if (c != expected) {
            report_error(ERR_MISSING_DELIMITER);
            // A metacharacter (the next call) is stepped back by the error recovery, which
            // steps back a metacharacter it finds read; anything else is stepped back here.
            if (c == scan.metachar)
                scan.current_char = c;
            else if (c >= 0)
                unread_char(c);
            gram.error_reported = true;
            scan.pending_token = T_ERROR;
            return;
        }
    }
}

// Prepares the collection of argument n of a call of d.
void begin_argument(Definition *d, int n)
{
    unread_pending();
    DelimiterNode *c = delimiter_at(d, n);
    if (!c || !c->next) {
        // n is beyond the last parameter: the arguments are complete.
        if (scan.pattern_kind == DELIMITER_BLANK)
            unread_char(scan.current_char);   // the white space that ended the last one is read again
        scan.pending_token = T_ARGUMENTS_END;
        return;
    }
    if (scan.pattern_kind == DELIMITER_BLANK && n > 1)
        count_newline(scan.current_char);     // the white space that ended the previous argument
    scan.pattern_delimiter = c->next->text;
    scan.pattern_kind = c->next->kind;
    switch (c->kind) {
    case DELIMITER_BLANK:
        skip_blanks();
        break;
    default:
        if (n == 1) {
            skip_blanks();
            match_literal(c->text);
        }
        // (For n > 1 the previous argument's scan has consumed this delimiter.) White space
        // after an identifier delimiter separates it from the argument, as in MATCH.
        if (c->kind == DELIMITER_IDENTIFIER && scan.pending_token != T_ERROR)
            skip_blanks();
        break;
    }
}

void write_text(const char *s)
{
    for (; *s; ++s)
        unread_char(static_cast<unsigned char>(*s));
}

// The definition a call's saved name stands for. The name comes from push_call_state (the
// record's normalised name as kept_definition_name keeps it), so the record found last still
// answers while it keeps that name: a record is renamed or emptied only by a redefinition,
// which find_definition then sees.
Definition *definition_of_call(const char *name)
{
    static Definition *last = nullptr;
    if (!name || !*name)
        return nullptr;
    if (!(last && (has_kept_name(last, name) || last->name == name)))
        last = find_definition(name);
    return last;
}

// Makes room at the end of the expansion file for `n` more bytes at once, so that writing
// them one by one does not grow the file byte by byte.
void reserve_expansion(size_t n)
{
    size_t end = static_cast<size_t>(in.stream_position) + n;
    if (end > in.expansion.size())
        grow_expansion_file(end - 1);
}

// Starts writing a piece of the expansion file: nested when the file is being read,
// else the file is created afresh and its outermost piece begins at position 0.
void begin_piece()
{
    in.writing_expansion = true;
    if (in.reading_expansion) {
        begin_expansion_piece();
    } else {
        open_expansion_file();
        in.reading_expansion = true;
        in.read_position = 0;
    }
}

// The result of a nested call joins the text the enclosing construct had collected.
void join_saved_text(const char *saved)
{
    std::string joined = saved ? saved : "";
    joined += result_text();
    result.buffer.clear();
    set_result_string(pool_copy(joined.c_str()));
}

// A call in an argument or body ended an expansion with EXIT: the rest of the group goes.
void skip_after_exit()
{
    if (scan.exit_pending)
        skip_rest_of_group();
}

// A name that is neither a parameter, a local nor a macro: a variable, or error 1.
void reference_other(const char *name)
{
    unread_pending();
    reference_symbol(name);
    scan.pending_token = T_NO_ARGUMENTS;
}

} // namespace

// Each nested piece of the expansion file saves two entries on the macro stack (and an
// expansion two more for its end marker). When they do not fit, the piece is not begun:
// error 14, and the call or reference yields nothing, so that runaway recursion ends.
// Until the nested pieces open at that point have ended (the macro stack is empty again), no
// further piece is begun and nothing more is reported: a body that calls itself twice would
// otherwise retry the second call on every level on the way back, doubling the work per level.
// After error 15 (state stack or call trace full) likewise, until the expansion file has been
// left: a call whose arguments run on behind the ends of bodies (a recursive macro with a
// delimiter after its parameter) leaves the stacks full while the macro stack stays low.
bool macro_stack_has_room(int entries)
{
    if (!in.reading_expansion) {
        cs.macro_overflowed = false;
        cs.input_overflowed = false;
        return true;
    }
    if (cs.macro.top == 0)
        cs.macro_overflowed = false;
    if (cs.macro_overflowed || cs.input_overflowed)
        return false;
    if (cs.macro.top + entries <= static_cast<int>(std::size(cs.macro.slots)))
        return true;
    report_error(ERR_MACRO_STACK_OVERFLOW);
    cs.macro_overflowed = true;
    return false;
}

void begin_call(const char *name)
{
    Definition *d = nullptr;
    bool found = false;
    if (!cs.current_call && !cs.current_expansion) {
        d = find_definition(name);
        cs.current_call = d;
        if (!d)
            reference_other(name);
        else
            found = true;
    } else if (cs.current_expansion && find_parameter(cs.current_expansion, name)) {
        insert_argument(cs.parameter_index);
        scan.pending_token = T_NO_ARGUMENTS;
    } else if (LocalNode *l = cs.current_expansion ? find_local(cs.current_expansion, name) : nullptr) {
        unread_pending();
        std::string digits = number_text(l->number);
        digits.pop_back();   // the local's number without its 'H'
        result_append(l->name.c_str());
        result_append(digits.c_str());
        expand_result_text();
        scan.pending_token = T_NO_ARGUMENTS;
    } else {
        d = find_definition(name);
        cs.current_call = d;
        if (!d) {
            reference_other(name);
            cs.current_call = cs.current_expansion;
        } else
            found = true;
    }
    if (found && !d->parameters) {
        unread_pending();
        expand_macro(d);
        scan.pending_token = T_NO_ARGUMENTS;
    }
    if (scan.pending_token != T_NO_ARGUMENTS) {
        cs.parameter_index = 1;
        begin_argument(cs.current_call, 1);
        scan.pattern_argument_mode = true;
        push_call_state(cs.current_call);
    }
}

void reference_symbol(const char *name)
{
    reset_result_text();
    Symbol *e = lookup_symbol(name);
    if (!e) {
        report_error(ERR_UNDEFINED_MACRO);
        return;
    }
    if (e->value_kind == TEXT_VALUE)
        set_result_string(pool_copy(e->text.c_str()));
    else
        format_number(static_cast<int16_t>(e->value));
}

void push_call_state(Definition *d)
{
    stack_push(cs.state, cs.parameter_index);
    push_text(cs.state, d ? kept_definition_name(d) : "");
    cs.current_call = nullptr;
}

const char *argument_done()
{
    const char *name = pop_text(cs.state);
    cs.parameter_index = static_cast<int>(pop_number(cs.state));
    cs.current_call = definition_of_call(name);
    cs.parameter_index += 1;
    begin_argument(cs.current_call, cs.parameter_index);
    return name;
}

void store_argument(const char *name, const char *text)
{
    cs.current_call = definition_of_call(name);
    cs.parameter_index -= 1;
    if (cs.current_call) {
        ParameterNode *p = cs.current_call->parameters;
        for (int i = 1; p && i < cs.parameter_index; ++i)
            p = p->next;
        if (p && cs.parameter_index >= 1)
            p->argument = text ? text : "";
    }
    if (scan.pending_token != T_ARGUMENTS_END)
        cs.current_call = nullptr;
}

void enter_expansion()
{
    cs.include_entered = true;
    cs.expansion_depth += 1;
    trace_set_top_kind(TRACE_EXPANSION);
}

void make_expansion_current(Definition *d)
{
    cs.current_expansion = d;
    d->active_expansions += 1;
    if (d->symbol)
        d->symbol->value = MACRO_ACTIVE;
    cs.parameter_index = 0;
}

void expand_macro(Definition *d)
{
    if (!d || !macro_stack_has_room(4))
        return;
    enter_expansion();
    bool nested = in.reading_expansion;
    begin_piece();
    // The body with its wrapping (starred call) or its blank (outermost), the NUL, the arguments.
    size_t size = scan.literal_mode ? 4 : in.outer_end == 0 ? 2 : 1;
    for (TextLine *line = d->body; line; line = line->next)
        size += line->text.size();
    for (ParameterNode *p = d->parameters; p; p = p->next)
        size += p->argument.size() + 1;
    reserve_expansion(size);
    if (scan.literal_mode) {
        unread_char(scan.metachar);
        unread_char('(');
    }
    for (TextLine *line = d->body; line; line = line->next) {
        write_expansion_text(line->text.data(), line->text.size());
        const auto newlines = std::count(line->text.begin(), line->text.end(), '\n');
        in.expansion_newlines = static_cast<int16_t>(in.expansion_newlines + newlines);
    }
    if (scan.literal_mode) {
        unread_char(')');
    } else if (in.outer_end == 0) {
        in.outer_blank = in.stream_position;
        unread_char(' ');
    }
    unread_char(0);
    long body_end = in.read_position - 1;
    for (ParameterNode *p = d->parameters; p; p = p->next) {
        write_expansion_text(p->argument.data(), p->argument.size());   // set from a C string
        unread_char(0);
    }
    if (d->locals)
        number_locals(d->locals);
    if (nested) {
        // Marks where this expansion began: when its body's NUL is read, the expansion
        // that was current before (or none) becomes current again.
        push_text(cs.macro, cs.current_expansion ? kept_definition_name(cs.current_expansion) : nullptr);
        stack_push(cs.macro, -1);
    }
    make_expansion_current(d);
    in.writing_expansion = false;
    if (in.outer_end == 0) {
        in.outer_end = body_end;
        in.read_position = 0;
    }
}

void insert_argument(int n)
{
    unread_pending();
    if (!macro_stack_has_room(2))
        return;
    cs.keep_position = true;
    begin_expansion_piece();
    cs.keep_position = false;
    in.raw_expansion_read = true;
    read_past_nuls(n);
    cs.parameter_index = 0;
    in.raw_expansion_read = false;
}

void expand_result_text()
{
    // An empty text outside the expansion file leaves nothing to read; opening the file for it
    // would make its outermost NUL sit at position 0, which stands for "no end set".
    if ((!in.reading_expansion && !*result_text()) || !macro_stack_has_room(2)) {
        reset_result_text();
        return;
    }
    begin_piece();
    write_text(result_text());
    reset_result_text();
    unread_char(0);
    in.writing_expansion = false;
    if (in.outer_end == 0) {
        in.outer_end = in.read_position - 1;
        in.read_position = 0;
    }
}

void finish_nested_call()
{
    if (!cs.include_entered)
        trace_pop_pair();
    else
        cs.include_entered = false;
    scan.delimiter = static_cast<int>(pop_number(cs.state));
    scan.paren_depth = static_cast<int>(pop_number(cs.state));
    scan.literal_mode = pop_number(cs.state) != 0;
    scan.pattern_argument_mode = pop_number(cs.state) != 0;
    join_saved_text(pop_text(cs.state));
    skip_after_exit();
}

void finish_call_in_expression()
{
    end_expression_call();
    if (trace_top_kind() == TRACE_EXPANSION)
        cs.include_entered = false;   // the pair stays until the expansion ends
    else
        trace_pop_pair();
    scan.delimiter = static_cast<int>(pop_number(cs.state));
    scan.paren_depth = static_cast<int>(pop_number(cs.state));
    join_saved_text(pop_text(cs.state));
    skip_after_exit();
}

void bracket_text(const char *text)
{
    reset_result_text();
    set_result_string(pool_copy(text ? text : ""));
}

void starred_word_done(const char *word)
{
    if (!word)
        word = "";
    unread_pending();
    scan.open_paren_token = false;
    scan.expression_mode = false;
    scan.body_from_current_depth = false;
    scan.while_pending = false;
    const char *bare = *word == '*' ? word + 1 : word;
    if (cs.current_call && cs.current_expansion && find_parameter(cs.current_expansion, bare)) {
        insert_argument(cs.parameter_index);
        return;
    }
    std::string text = result.string;
    text += static_cast<char>(scan.metachar);
    text += word;
    result.buffer.clear();
    set_result_string(pool_copy(text.c_str()));
}
