// copier.cpp - the text copier's shortcuts (the contract and the guards are in copier.h).
//
// A simple call of a macro whose body was planned when it was stored (copier_plan_body) is
// expanded directly: the body's text and the argument texts go to the output as blocks, and
// the expansion file holds only the blank that ends an outermost expansion. Reading that body
// back would only have copied text and taken parameter references, whose actions are repeated
// here with the values the last of them leaves.
#include "copier.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "call.h"
#include "grammar.h"
#include "input.h"
#include "output.h"
#include "result.h"
#include "scanner.h"
#include "stacks.h"
#include "storage.h"
#include "symbols.h"
#include "tokens.h"

namespace {
constexpr int FORM_FEED = 12;

bool is_white(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool is_letter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_word_char(int c) { return is_letter(c) || is_digit(c) || c == '?' || c == '_'; }
int upper(int c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

// The copier's own state: the table of bytes that end a run of plain text (made for the current
// metacharacter), and the name of the parameter reference being taken (the call trace points to
// it while the reader moves to the argument).
struct TextCopier {
    bool ends_run[256] = {};
    int table_metachar = -1;
    char traced_name[32] = {};
    // The name of the simple call taken last, as written, and the entry its lookup found while
    // the symbol table had last_generation entries (no entry is ever removed, so the same
    // spelling finds the same entry until the next is installed).
    char last_name[32] = {};
    Symbol *last_symbol = nullptr;
    unsigned long last_generation = 0;
};
TextCopier copier;

void make_run_table()
{
    if (copier.table_metachar == scan.metachar)
        return;
    std::fill(std::begin(copier.ends_run), std::end(copier.ends_run), false);
    copier.ends_run[0] = copier.ends_run[static_cast<unsigned char>('\n')] = true;
    copier.ends_run[scan.metachar & 0xFF] = true;
    copier.table_metachar = scan.metachar;
}

bool is_plain_delimiter(const DelimiterNode *c, int metachar = scan.metachar)
{
    return c->kind == DELIMITER_LITERAL && c->text.size() == 1 && c->text[0] != '\0' &&
           c->text[0] != metachar && !is_white(static_cast<unsigned char>(c->text[0]));
}

// The guards of a simple call beyond plain text mode (see copier.h).
bool simple_call_allowed()
{
    return copier_in_plain_text_mode() && !in.reading_expansion && !in.include_line && !cs.current_expansion &&
           !cs.current_call && !cs.include_entered && cs.trace.top + 2 <= STACK_SIZE &&
           cs.state.top + 2 <= STACK_SIZE && scan.paren_depth == 0 && !scan.keyword_anywhere &&
           !scan.group_end_flag && !scan.skip_group_flag && !scan.while_pending && !scan.repeat_pending &&
           !scan.body_text_mode;
}

// A simple call found in the source line: the name as written, and where each argument ends.
constexpr int PLANNED_ARGUMENTS = 16;   // arguments whose ends are kept
struct SimpleCall {
    char name[32];
    size_t name_length;
    Definition *definition;
    int arguments;                                  // counted, also beyond PLANNED_ARGUMENTS
    const char *argument_end[PLANNED_ARGUMENTS];    // the delimiter after each
    bool form_feed_first;                           // an argument begins with a form feed
};

// Checks that the source line holds, from the read position on, a call the grammar would take
// as nothing but "name, arguments, end": the name of a macro with parameters right before its
// pattern's first delimiter, and for each parameter a text free of metacharacters and
// parentheses up to the next delimiter, all of them single characters. Gives the macro's entry.
Symbol *simple_call_ahead(SimpleCall &call)
{
    char (&name)[32] = call.name;
    Definition *&d = call.definition;
    if (!simple_call_allowed())
        return nullptr;
    const unsigned char *b = reinterpret_cast<const unsigned char *>(in.line_buffer) + in.line_index;
    if (!is_letter(b[0]))
        return nullptr;
    size_t n = 0;
    while (is_word_char(b[n]))
        ++n;
    // Outside the expansion file a colon does not end a word: the name would go on.
    if (n >= sizeof name - 1 || b[n] == 0 || b[n] == ':')
        return nullptr;
    std::memcpy(name, b, n);
    name[n] = '\0';
    call.name_length = n;
    Symbol *e;
    if (copier.last_symbol && copier.last_generation == sym.symbol_generation &&
        std::memcmp(copier.last_name, name, n + 1) == 0) {
        e = copier.last_symbol;   // what lookup_symbol gives, and leaves in the name buffer
        std::memcpy(sym.name_buffer, e->name.c_str(), e->name.size() + 1);
    } else {
        e = lookup_symbol(name);
        if (e) {
            std::memcpy(copier.last_name, name, n + 1);
            copier.last_symbol = e;
            copier.last_generation = sym.symbol_generation;
        }
    }
    if (!e || e->token != T_MACRO_NAME || e->argument_delimiter)
        return nullptr;
    d = find_definition_in_buffer();   // (the buffer holds e's name)
    if (!d || !d->parameters)
        return nullptr;
    const DelimiterNode *c = d->delimiters;
    // A plan made for this metacharacter knows whether every delimiter is a plain one.
    const bool plain_pattern = d->plan.metachar == scan.metachar && d->plan.plain_delimiters;
    if (!c || !c->next || !(plain_pattern || is_plain_delimiter(c)) || static_cast<unsigned char>(c->text[0]) != b[n])
        return nullptr;
    const unsigned char *q = b + n + 1;
    call.arguments = 0;
    call.form_feed_first = false;
    for (c = c->next; c; c = c->next) {
        if (!plain_pattern && !is_plain_delimiter(c))
            return nullptr;
        const unsigned char stop = static_cast<unsigned char>(c->text[0]);
        call.form_feed_first = call.form_feed_first || *q == FORM_FEED;
        for (; *q != stop; ++q)
            if (*q == 0 || *q == scan.metachar || *q == '(' || *q == ')')
                return nullptr;
        if (call.arguments < PLANNED_ARGUMENTS)
            call.argument_end[call.arguments] = reinterpret_cast<const char *>(q);
        call.arguments += 1;
        ++q;
    }
    return e;
}

// ---------------------------------------------------------------------------------------------
// Direct expansion of a planned body

// True when the call of d whose arguments have just been stored can be expanded directly: its
// plan was made for the current metacharacter, and reading the body back would take every
// reference through take_parameter_reference and meet nothing else but plain text.
bool can_expand_directly(const Definition *d, bool check_arguments)
{
    // The references' marks of the pool must fit, or their report would come after the body.
    if (!d || d->plan.metachar != scan.metachar || d->locals || scan.literal_mode || in.reading_expansion ||
        in.writing_expansion || cs.macro.top != 0 || cs.trace.top + 2 > STACK_SIZE || out.marker_pending ||
        in.expansion_newlines < 0 || in.expansion_newlines + d->plan.newlines > INT16_MAX ||
        pool.mark_top + 2 > static_cast<int>(std::size(pool.mark_stack)))
        return false;
    // Arguments are read as plain text: no call and no newline in them, and none begins with a
    // form feed (after an argument's NUL that marks the end of a copied include file).
    for (const ParameterNode *p = d->parameters; p && check_arguments; p = p->next) {
        const std::string &a = p->argument;
        if (!a.empty() && a[0] == FORM_FEED)
            return false;
        for (const char c : a)
            if (c == '\n' || c == static_cast<char>(scan.metachar))
                return false;
    }
    for (ParameterNode *p : d->plan.referenced)
        if (!parameter_is_no_symbol(p))
            return false;
    return true;
}

// What expand_macro does for d, without writing anything into the expansion file yet.
void begin_direct_expansion(Definition *d)
{
    cs.macro_overflowed = false;
    cs.input_overflowed = false;
    enter_expansion();
    open_expansion_file();
    in.reading_expansion = true;
    in.read_position = 0;
    make_expansion_current(d);
}

// The blank that ends an outermost expansion, and the end of the expansion. When reading the
// source's next character cannot write anything (it is in the current line and no metachar),
// the blank is written and the expansion ended here, as reading the blank and that character
// would. Otherwise the expansion file holds the blank and its NUL, and reading them ends it.
void end_direct_expansion()
{
    const unsigned char next = static_cast<unsigned char>(in.line_buffer[in.line_index]);
    if (next != 0 && next != scan.metachar) {
        in.at_line_start = false;
        reset_token_state();   // (as the next token begins with it)
        leave_expansion_file();
        put_char(' ');
        return;
    }
    grow_expansion_file(1);
    in.expansion[0] = ' ';
    in.expansion[1] = 0;
    in.stream_position = 2;
    in.outer_blank = 0;
    in.outer_end = 1;
}

// Writes the body of d with its arguments in place of the references, as reading it back would,
// and leaves the state the last reference leaves.
void write_direct_expansion(Definition *d)
{
    const BodyPlan &plan = d->plan;
    const char *text = plan.text.data();
    size_t at = 0;
    for (const BodyReference &r : plan.references) {
        if (r.at > at)
            put_block(text + at, r.at - at);
        const std::string &argument = r.parameter->argument;
        if (!argument.empty())
            put_block(argument.data(), argument.size());
        at = r.at + r.length;
    }
    if (plan.text.size() > at)
        put_block(text + at, plan.text.size() - at);
    if (!plan.references.empty()) {
        // The name the last reference looked up, and the lookup that the end of each
        // argument makes (the first of them may normalise the macro's name).
        std::memcpy(sym.name_buffer, plan.references.front().parameter->name.c_str(),
                    plan.references.front().parameter->name.size() + 1);
        find_definition_by_kept_name(kept_definition_name(d));
        const std::string &last = plan.references.back().parameter->name;
        if (plan.references.size() > 1)
            std::memcpy(sym.name_buffer, last.c_str(), last.size() + 1);
        cs.trace.slots[cs.trace.top] = 0;
        cs.trace.slots[cs.trace.top + 1] = TRACE_CALL;
        // Each reference, a call at the outermost level, releases the pool, marks it and
        // releases it again at its end. Once that leaves the pool as it found it, the
        // references after it would too.
        for (size_t k = 0; k < plan.references.size(); ++k) {
            const int top = pool.mark_top, block = pool.block_index;
            const size_t used = pool.used;
            const char *file = pool.mark_file;
            pool_release();
            pool_mark();
            pool_release();
            if (pool.mark_top == top && pool.block_index == block && pool.used == used && pool.mark_file == file)
                break;
        }
        scan.delimiter = ' ';
        scan.call_started = false;
        scan.previous_token = T_NO_ARGUMENTS;
    }
    if (!plan.text.empty())
        in.at_line_start = plan.ends_with_newline;
}

// A call at source level begins: the pool is marked for it, the scanner goes to call mode.
void begin_source_call()
{
    pool_release();
    pool_mark();
    scan.call_mode = true;
    scan.delimiter = ' ';
    reset_token_state();
}

// True when the simple call just checked can be taken by take_planned_call: one argument for
// each parameter, none of them led by a form feed, nothing in the result text to join the first,
// and a body that can be expanded directly.
bool planned_call_fits(const SimpleCall &call)
{
    const Definition *d = call.definition;
    // (The call's own trace pair is not pushed yet: the references need room above it.)
    return d->plan.one_argument_each && call.arguments <= PLANNED_ARGUMENTS && !call.form_feed_first &&
           !*result_text() && cs.trace.top + 4 <= STACK_SIZE && can_expand_directly(d, false);
}

// A simple call (see simple_call_ahead) whose body is expanded directly: what begin_call,
// argument_done, store_argument and push_call_state do for its arguments, in short. The state
// stack keeps the entries the last push_call_state left above its top, the parameters their
// argument texts, and the pattern delimiter the last one.
void take_planned_call(Symbol *e, const SimpleCall &call)
{
    Definition *d = call.definition;
    begin_source_call();
    scan.word_length = static_cast<int>(call.name_length);
    trace_push(call.name, TRACE_CALL);
    scan.token_string = e->name.c_str();
    const char *q = in.line_buffer + in.line_index + call.name_length + 1;
    const DelimiterNode *last = d->delimiters;
    ParameterNode *p = d->parameters;
    for (int k = 0; k < call.arguments; ++k, p = p->next, last = last->next) {
        p->argument.assign(q, static_cast<size_t>(call.argument_end[k] - q));
        q = call.argument_end[k] + 1;
    }
    skip_line_bytes(static_cast<int>(q - (in.line_buffer + in.line_index)));
    scan.current_char = static_cast<unsigned char>(last->text[0]);
    if (scan.pattern_delimiter != last->text)
        scan.pattern_delimiter = last->text;
    scan.pattern_kind = last->kind;
    WordStack &state = cs.state;
    state.slots[state.top] = call.arguments;
    state.is_text[state.top] = false;
    state.slots[state.top + 1] = reinterpret_cast<intptr_t>(kept_definition_name(d));
    state.is_text[state.top + 1] = true;
    cs.parameter_index = call.arguments;
    cs.current_call = d;
    scan.call_started = false;
    scan.pending_token = 0;
    scan.pattern_argument_mode = false;
    scan.previous_token = T_ARGUMENTS_END;
    begin_direct_expansion(d);
    finish_source_call();
    write_direct_expansion(d);
    end_direct_expansion();
}

// ---------------------------------------------------------------------------------------------
// Source lines

// Where, from r->index on, the reader's buffer holds the next NUL, carriage return or form feed
// (the first of them: such a line goes the byte-wise way), and the next metacharacter (`meta`).
// Each of them is looked for again only once the reader has passed the one found before.
size_t next_stops(TextReader *r, size_t &meta)
{
    const int stops[4] = {0, '\r', FORM_FEED, scan.metachar & 0xFF};
    const bool known = r->stops_known && r->stop_metachar == scan.metachar;
    r->stops_known = true;
    r->stop_metachar = scan.metachar;
    for (int k = 0; k < 4; ++k) {
        if (!known || r->next_stop[k] < r->index) {
            const void *at = std::memchr(r->buffer + r->index, stops[k], r->length - r->index);
            r->next_stop[k] = at ? static_cast<size_t>(static_cast<const unsigned char *>(at) - r->buffer) : r->length;
        }
    }
    meta = r->next_stop[3];
    return std::min({r->next_stop[0], r->next_stop[1], r->next_stop[2]});
}

// The rest of the current source line up to a NUL, the metacharacter or its newline (included),
// as reading it byte by byte would deliver it.
void copy_line_rest(int &pending)
{
    if (in.reading_expansion || in.include_line)
        return;
    make_run_table();
    const unsigned char *from = reinterpret_cast<const unsigned char *>(in.line_buffer) + in.line_index;
    if (in.at_line_start && from[0] == '$')
        return;
    size_t n = 0;
    while (!copier.ends_run[from[n]])
        ++n;
    if (from[n] == '\n')
        ++n;
    if (n < 2)
        return;
    skip_line_bytes(static_cast<int>(n));
    put_char(pending);
    put_block(reinterpret_cast<const char *>(from), n - 1);
    pending = scan.current_char = from[n - 1];
    if (pending == '\n')
        count_line_end();
}
} // namespace

bool copier_in_plain_text_mode()
{
    return !(scan.pattern_argument_mode || scan.expression_mode || scan.starred_definition || scan.append_blank ||
             scan.open_paren_token || scan.exit_pending || scan.if_tail || scan.pending_token);
}

// The name of a parameter of the expansion being read, right after the metacharacter in its text:
// the most common call of all. It is taken here with the effect the grammar's way has (the word
// is read and its end stepped back, the call is traced, the reader jumps to the argument, and
// the call ends with an empty result), without handing its tokens to the parser. Anything that
// could take another way goes the grammar's way: a name that is also a symbol (a keyword or a
// macro), one that ends with a piece of the expansion file or is too long, any mode but plain
// text, and stacks so full that the reference would report an overflow.
bool take_parameter_reference()
{
    if (!in.reading_expansion || in.raw_expansion_read || in.writing_expansion || !cs.current_expansion ||
        cs.include_entered || cs.macro_overflowed || cs.input_overflowed || cs.macro.top + 2 > STACK_SIZE ||
        cs.trace.top + 2 > STACK_SIZE || !copier_in_plain_text_mode())
        return false;
    // The name and the character after it, as next_char would deliver them from this piece.
    const long start = in.read_position;
    const long size = static_cast<long>(in.expansion.size());
    auto plain = [size](long q) { return q >= 0 && q < size && q != in.outer_end && in.expansion[static_cast<size_t>(q)] != 0; };
    if (!plain(start) || !is_letter(in.expansion[static_cast<size_t>(start)]))
        return false;
    long end = start;
    while (plain(end) && is_word_char(in.expansion[static_cast<size_t>(end)]))
        ++end;
    char name[32];
    if (!plain(end) || end - start >= static_cast<long>(sizeof name) - 1)
        return false;
    std::memcpy(name, &in.expansion[static_cast<size_t>(start)], static_cast<size_t>(end - start));
    name[end - start] = '\0';

    const LookupState saved = save_lookup_state();
    ParameterNode *p = find_parameter(cs.current_expansion, name);
    if (!p || !parameter_is_no_symbol(p)) {
        restore_lookup_state(saved);
        return false;
    }
    skip_expansion_bytes(end + 1);   // the name and the character after it...
    scan.current_char = in.expansion[static_cast<size_t>(end)];
    unread_char(scan.current_char);  // ...which is read again after the argument
    // The call is traced while the reader moves to the argument (nothing in between calls the
    // scanner again, so one buffer can hold the name).
    pool_release();   // as a call at the outermost level begins
    pool_mark();
    std::memcpy(copier.traced_name, name, sizeof name);
    cs.trace.slots[cs.trace.top++] = reinterpret_cast<intptr_t>(copier.traced_name);
    cs.trace.slots[cs.trace.top++] = TRACE_CALL;
    insert_argument(cs.parameter_index);
    finish_source_call();   // its result is empty
    scan.delimiter = ' ';
    scan.call_started = false;
    scan.previous_token = T_NO_ARGUMENTS;
    return true;
}

// A simple macro call at source level (see simple_call_ahead), taken with the effect the
// grammar's way has: the same reads and the same actions in the same order, without the tokens.
bool take_simple_call()
{
    SimpleCall call;
    const char *name = call.name;
    const LookupState saved = save_lookup_state();
    Symbol *e = simple_call_ahead(call);
    if (!e) {
        restore_lookup_state(saved);
        return false;
    }
    if (planned_call_fits(call)) {
        take_planned_call(e, call);
        return true;
    }
    begin_source_call();
    // The name and the character after it, as the word reader takes them.
    scan.token_text = name;
    scan.word_length = static_cast<int>(scan.token_text.size());
    skip_line_bytes(scan.word_length + 1);
    const int end = scan.current_char = static_cast<unsigned char>(in.line_buffer[in.line_index - 1]);
    scan.call_started = false;
    if (end > ' ' && end < 127)
        scan.pending_token = end;
    else
        unread_char(end);
    scan.token_string = e->name.c_str();
    trace_push(name, TRACE_CALL);
    scan.previous_token = T_MACRO_NAME;
    begin_call(e->name.c_str());
    // Each argument up to its delimiter, then its end.
    for (;;) {
        // The pattern-argument reader takes the text up to the delimiter, then steps the
        // delimiter back and matches it (reading it a second time).
        reset_token_state();
        const char *from = in.line_buffer + in.line_index;
        const char stop = scan.pattern_delimiter[0];
        const int length = static_cast<int>(std::strchr(from, stop) - from);
        scan.token_text.assign(from, static_cast<size_t>(length));
        skip_line_bytes(length + 1);
        scan.current_char = static_cast<unsigned char>(stop);
        // (The argument's text is copied by store_argument; token_text stays as it is until then.)
        const char *text = *result_text() ? pool_concat(result_text(), scan.token_text.c_str())
                                          : scan.token_text.c_str();
        reset_result_text();
        scan.previous_token = T_ARGUMENT_END;
        const char *call_name = argument_done();
        if (scan.pending_token != T_ARGUMENTS_END)
            push_call_state(cs.current_call);
        store_argument(call_name, text);
        if (scan.pending_token == T_ARGUMENTS_END)
            break;
    }
    scan.pending_token = 0;
    scan.pattern_argument_mode = false;
    scan.previous_token = T_ARGUMENTS_END;
    Definition *d = cs.current_call;
    if (!COPIER_SHORTCUTS || !can_expand_directly(d, true)) {
        expand_macro(d);
        finish_source_call();
        return true;
    }
    begin_direct_expansion(d);
    finish_source_call();
    write_direct_expansion(d);
    end_direct_expansion();
    return true;
}

void copy_expansion_run(int &pending)
{
    const long p = in.read_position;
    if (!in.reading_expansion || in.raw_expansion_read || scan.current_char == -1 || p < 0)
        return;
    const long size = static_cast<long>(in.expansion.size());
    const long stop = in.outer_end >= p && in.outer_end < size ? in.outer_end : size;
    const unsigned char *bytes = in.expansion.data();
    make_run_table();
    long q = p;
    while (q < stop && !copier.ends_run[bytes[q]])
        ++q;
    if (q - p < 2)
        return;
    skip_expansion_bytes(q);
    scan.current_char = bytes[q - 1];
    put_char(pending);   // a newline there may have a line marker waiting for it
    put_block(reinterpret_cast<const char *>(bytes + p), static_cast<size_t>(q - 1 - p));
    pending = bytes[q - 1];
}

void copy_source_lines(int &pending)
{
    copy_line_rest(pending);
    TextReader *r = in.input_file;
    if (in.reading_expansion || in.include_line || !r || in.line_buffer[in.line_index] != '\0')
        return;
    for (;;) {
        if (r->index == r->length && !refill_text_reader(r))
            return;
        const unsigned char *from = r->buffer + r->index;
        // A line of up to LINE_PIECE bytes with its newline is read as one piece.
        size_t meta;
        const size_t room = std::min(next_stops(r, meta), r->index + static_cast<size_t>(LINE_PIECE)) - r->index;
        const void *newline = std::memchr(from, '\n', room);
        if (!newline)
            return;
        const size_t n = static_cast<size_t>(static_cast<const unsigned char *>(newline) - from) + 1;
        // What read_source_line leaves.
        std::memcpy(in.line_buffer, from, n);
        r->index += n;
        line_piece_loaded(static_cast<int>(n));
        if (from[0] == '$' || meta < r->index) {
            // An include control may stand in the line, or a call: its text before the
            // metacharacter, and the rest the byte-wise way.
            if (from[0] != scan.metachar)
                copy_line_rest(pending);
            return;
        }
        // And what reading its bytes one by one leaves.
        in.line_index = static_cast<int>(n);
        in.last_expansion_byte = -1;
        in.at_line_start = false;
        if (n > 1) {
            put_char(pending);
            put_block(reinterpret_cast<const char *>(from), n - 1);
            count_line_end();
        } else {
            count_line_end();
            put_char(pending);
        }
        pending = scan.current_char = '\n';
    }
}

// The body's lines as one text, cut where reading it back would meet anything but plain text and
// references to d's parameters that take_parameter_reference takes: a metacharacter not followed
// by such a name, a NUL, or a '$' at the start of a line (which reading marks as an include line).
// A body that passes keeps its references; any other keeps no plan.
void copier_plan_body(Definition *d, int metachar)
{
    BodyPlan &plan = d->plan;
    plan = BodyPlan();
    if (!COPIER_SHORTCUTS || is_word_char(metachar) || is_white(metachar) || metachar == '$' || metachar <= 0 ||
        metachar > 255)
        return;
    for (const TextLine *line = d->body; line; line = line->next)
        plan.text += line->text;
    const std::string &t = plan.text;
    size_t after_last_reference = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(t[i]);
        if (c == 0 || (c == '$' && i > 0 && t[i - 1] == '\n')) {
            plan = BodyPlan();
            return;
        }
        if (c == '\n')
            plan.newlines += 1;
        if (c != metachar)
            continue;
        size_t end = i + 1;
        while (end < t.size() && is_word_char(static_cast<unsigned char>(t[end])))
            ++end;
        const size_t length = end - (i + 1);
        ParameterNode *found = nullptr;
        if (length > 0 && length < 31 && is_letter(static_cast<unsigned char>(t[i + 1]))) {
            for (ParameterNode *p = d->parameters; p && !found; p = p->next) {
                bool same = p->name.size() == length;
                for (size_t k = 0; same && k < length; ++k)
                    same = p->name[k] == upper(static_cast<unsigned char>(t[i + 1 + k]));
                if (same)
                    found = p;
            }
        }
        if (!found) {
            plan = BodyPlan();
            return;
        }
        plan.references.push_back({i, end - i, found});
        if (std::find(plan.referenced.begin(), plan.referenced.end(), found) == plan.referenced.end())
            plan.referenced.push_back(found);
        after_last_reference = end;
        i = end - 1;   // the character after the name is read again
    }
    plan.ends_with_newline = t.size() > after_last_reference && t.back() == '\n';
    int delimiters = 0, parameters = 0;
    plan.plain_delimiters = true;
    for (const DelimiterNode *c = d->delimiters; c; c = c->next) {
        ++delimiters;
        plan.plain_delimiters = plan.plain_delimiters && is_plain_delimiter(c, metachar);
    }
    for (const ParameterNode *p = d->parameters; p; p = p->next)
        ++parameters;
    plan.one_argument_each = delimiters == parameters + 1;
    plan.metachar = metachar;
}
