// macro.cpp - user macro definitions: call patterns, LOCAL names, bodies.
//
// A DEFINE arrives in three steps: the pattern text (read_define_pattern), the
// optional LOCAL list (read_local_names) and the body, collected line by line
// by the scanner into the text-line list kept here. define_macro then makes or
// refills the record. The pattern lists of a DEFINE are kept on a small stack
// of their own, so that a DEFINE performed inside another DEFINE's body (the
// unstarred form runs calls while the body is read) uses only its own pattern.
#include "macro.h"

#include <cctype>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "call.h"
#include "copier.h"
#include "diag.h"
#include "grammar.h"
#include "result.h"
#include "scanner.h"
#include "stacks.h"
#include "storage.h"
#include "symbols.h"
#include "tokens.h"

namespace {

constexpr size_t MAX_NAME = 31;
constexpr size_t MAX_LINE = 255;

// The lists one DEFINE's pattern and LOCAL list produced, until define_macro takes them.
struct PendingPattern {
    const char *name = nullptr;   // the pool string read_define_pattern returned (identifies the DEFINE)
    Definition lists;             // parameters, delimiters and locals (newest first); not on the macro list
    ParameterNode *parameters_tail = nullptr;
    DelimiterNode *delimiters_tail = nullptr;
};

void free_pattern(PendingPattern &p);

struct MacroState {
    std::vector<PendingPattern> pending;
    TextLine *text_list_head = nullptr;
    TextLine *text_list_tail = nullptr;
    // Body lines not yet owned by a definition: a DEFINE that an error abandoned leaves them
    // behind, and they are freed at the next reset (or at the end of the run).
    std::unordered_set<TextLine *> loose_lines;

    void free_loose()
    {
        for (TextLine *line : loose_lines)
            delete line;
        loose_lines.clear();
    }
    ~MacroState()
    {
        free_loose();
        for (PendingPattern &p : pending)
            free_pattern(p);
    }
};
MacroState ms;

bool is_white(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool is_name_start(int c) { return std::isalpha(c) || c == '_' || c == '?'; }
bool is_name_char(int c) { return std::isalnum(c) || c == '_' || c == '?'; }

unsigned char at(const char *p) { return static_cast<unsigned char>(*p); }

void skip_white(const char *&c)
{
    while (*c && is_white(at(c)))
        ++c;
}

char *pool_text(const char *start, size_t length)
{
    char *p = static_cast<char *>(pool_alloc(length + 1));
    std::memcpy(p, start, length);
    p[length] = '\0';
    return p;
}

PendingPattern &current_pattern()
{
    if (ms.pending.empty())
        ms.pending.emplace_back();
    return ms.pending.back();
}

void free_pattern(PendingPattern &p) { free_definition(&p.lists); }

template <class Node> void append_node(Node *&head, Node *&tail, Node *node)
{
    if (tail)
        tail->next = node;
    else
        head = node;
    tail = node;
}

void add_parameter(const char *text)
{
    normalize_name(text);
    ParameterNode *node = new ParameterNode;
    node->name = sym.name_buffer;
    PendingPattern &p = current_pattern();
    append_node(p.lists.parameters, p.parameters_tail, node);
}

void add_delimiter(const char *text, int kind)
{
    while (*text == ' ')
        ++text;
    DelimiterNode *node = new DelimiterNode;
    node->text = text;
    node->kind = kind;
    PendingPattern &p = current_pattern();
    append_node(p.lists.delimiters, p.delimiters_tail, node);
}

void add_local(const char *text)
{
    normalize_name(text);
    LocalNode *node = new LocalNode;
    node->name = sym.name_buffer;
    PendingPattern &p = current_pattern();
    node->next = p.lists.locals;
    p.lists.locals = node;
}

// Takes the pattern lists of the DEFINE whose pattern gave `name`; lists of DEFINEs
// opened after it (abandoned by error recovery) are dropped.
PendingPattern take_pattern(const char *name)
{
    for (size_t i = ms.pending.size(); i-- > 0;) {
        if (ms.pending[i].name != name)
            continue;
        PendingPattern p = ms.pending[i];
        for (size_t j = i + 1; j < ms.pending.size(); ++j)
            free_pattern(ms.pending[j]);
        ms.pending.resize(i);
        return p;
    }
    return PendingPattern();
}

// The rules for a DEFINE of a name that the table already knows. Returns the record
// to fill, or nullptr when the DEFINE is refused.
Definition *record_for_name(const std::string &name)
{
    Symbol *e = lookup_symbol(name.c_str());
    bool user = e && (e->token == T_MACRO_NAME || e->token == T_VARIABLE_NAME);
    if (!e || (e->value == HIDEABLE && !(user && e->value_kind == TEXT_VALUE))) {
        install_symbol(name.c_str(), T_MACRO_NAME, 0, 0);
        return new_definition();
    }
    if (e->token == T_VARIABLE_NAME) {
        e->token = T_MACRO_NAME;
        e->value = 0;
        e->value_kind = NUMBER_VALUE;
        e->text.clear();
        return new_definition();
    }
    if (e->token == T_MACRO_NAME && e->value != MACRO_ACTIVE) {
        Definition *d = find_definition(name.c_str());
        if (d && d->active_expansions == 0) {
            free_definition(d);
            return d;
        }
        if (!d)
            return new_definition();
    }
    // An active macro, or a keyword that a user name may not hide (IF, DEFINE, ...):
    // the table stays as it is.
    report_error(ERR_REDEFINE);
    return nullptr;
}

} // namespace

const char *read_identifier(const char *&cursor)
{
    if (gram.error_reported)
        return nullptr;
    skip_white(cursor);
    if (!is_name_start(at(cursor))) {
        report_error(ERR_MISSING_DEFINE_IDENTIFIER);
        gram.error_reported = true;
        return nullptr;
    }
    const char *start = cursor;
    while (*cursor && is_name_char(at(cursor)))
        ++cursor;
    size_t length = static_cast<size_t>(cursor - start);
    if (length > MAX_NAME) {
        report_error(ERR_PATTERN_TOO_LONG);
        length = MAX_NAME;
    }
    return pool_text(start, length);
}

const char *read_delimiter(const char *&cursor)
{
    int kind;
    if (*cursor && !is_white(at(cursor))) {
        kind = DELIMITER_LITERAL;
    } else if (!*cursor) {
        kind = DELIMITER_BLANK;
    } else {
        skip_white(cursor);
        if (!*cursor && cs.keep_position)
            kind = DELIMITER_NONE;
        else if (*cursor == '@') {
            ++cursor;
            kind = DELIMITER_IDENTIFIER;
        } else
            kind = DELIMITER_BLANK;
    }
    scan.pattern_kind = kind;
    const char *text = nullptr;
    switch (kind) {
    case DELIMITER_NONE:
        return nullptr;
    case DELIMITER_BLANK:
        text = pool_copy(" ");
        break;
    case DELIMITER_IDENTIFIER: {
        const char *start = cursor;
        if (is_name_start(at(cursor)))
            while (*cursor && is_name_char(at(cursor)))
                ++cursor;
        text = pool_text(start, static_cast<size_t>(cursor - start));
        break;
    }
    default:   // DELIMITER_LITERAL
        if (at(cursor) != scan.metachar) {
            text = pool_text(cursor, 1);
            ++cursor;
        } else if (std::isdigit(at(cursor + 1))) {
            // The metacharacter and a digit n: the next n characters, whatever they are.
            size_t n = static_cast<size_t>(cursor[1] - '0');
            cursor += 2;
            const char *start = cursor;
            while (n > 0 && *cursor) {
                ++cursor;
                --n;
            }
            text = pool_text(start, static_cast<size_t>(cursor - start));
        } else if (cursor[1] == '(') {
            // The metacharacter and a parenthesised text: the text inside the balanced pair.
            cursor += 2;
            const char *start = cursor;
            int depth = 1;
            while (*cursor) {
                if (*cursor == '(')
                    ++depth;
                else if (*cursor == ')' && --depth == 0)
                    break;
                ++cursor;
            }
            text = pool_text(start, static_cast<size_t>(cursor - start));
            if (*cursor == ')')
                ++cursor;
        } else {
            scan.pending_token = T_ERROR;
            text = pool_copy("");
        }
        break;
    }
    skip_white(cursor);
    return text;
}

const char *read_define_pattern(const char *text)
{
    if (!text)
        text = "";
    ms.pending.emplace_back();
    const char *cursor = text;
    const char *name = read_identifier(cursor);
    cs.keep_position = true;
    const char *d = read_delimiter(cursor);
    cs.keep_position = false;
    while (d && !gram.error_reported) {
        add_delimiter(d, scan.pattern_kind);
        if (!*cursor)
            break;
        const char *parameter = read_identifier(cursor);
        if (!parameter)
            break;
        add_parameter(parameter);
        d = read_delimiter(cursor);
    }
    const char *result = pool_copy(name ? name : "");
    ms.pending.back().name = result;
    return result;
}

void read_local_names(const char *text)
{
    scan.local_mode = false;   // the list is read: later patterns get their metacharacter forms back
    if (!text || !*text)
        return;
    const char *cursor = text;
    for (;;) {
        const char *name = read_identifier(cursor);
        if (!name || gram.error_reported)
            break;
        add_local(name);
        skip_white(cursor);
        if (!*cursor)
            break;
    }
}

Definition *define_macro(const char *pattern_name, TextLine *body)
{
    PendingPattern pattern = take_pattern(pattern_name);
    Definition *d = nullptr;
    if (!gram.error_reported && pattern_name) {
        normalize_name(pattern_name);
        if (check_identifier()) {
            std::string name = sym.name_buffer;
            d = record_for_name(name);
            if (d) {
                set_definition_name(d, name.c_str());
                d->body = body;
                d->parameters = pattern.lists.parameters;
                d->delimiters = pattern.lists.delimiters;
                d->locals = pattern.lists.locals;
                pattern.lists.parameters = nullptr;
                pattern.lists.delimiters = nullptr;
                pattern.lists.locals = nullptr;
                body = nullptr;
                copier_plan_body(d, scan.metachar);
            }
        }
    }
    free_pattern(pattern);
    for (TextLine *line = d ? d->body : body; line; line = line->next)
        ms.loose_lines.erase(line);
    while (body) {   // a refused DEFINE keeps nothing of its body
        TextLine *next = body->next;
        delete body;
        body = next;
    }
    ms.text_list_head = ms.text_list_tail = nullptr;
    return d;
}

TextLine *append_text_line(const char *text)
{
    if (!text || !*text)
        return ms.text_list_head;
    TextLine *node = new TextLine;
    node->text = text;
    ms.loose_lines.insert(node);
    append_node(ms.text_list_head, ms.text_list_tail, node);
    return ms.text_list_head;
}

// A call interrupts the body: the lines so far belong to the grammar's value now (continue_body
// hands them back), and what is collected next - the body of a DEFINE inside this body, say -
// starts a list of its own, also when it has no lines at all.
void close_text_list() { ms.text_list_head = ms.text_list_tail = nullptr; }

void set_text_list(TextLine *list)
{
    ms.text_list_head = list;
    ms.text_list_tail = list;
    while (ms.text_list_tail && ms.text_list_tail->next)
        ms.text_list_tail = ms.text_list_tail->next;
}

TextLine *continue_body(TextLine *list)
{
    finish_nested_call();
    set_text_list(list);
    // The call's result goes into the body as lines of at most 255 characters.
    std::string text = result_text();
    std::string line;
    for (char c : text) {
        line += c;
        if (c == '\n' || line.size() == MAX_LINE) {
            append_text_line(line.c_str());
            line.clear();
        }
    }
    reset_result_text();
    append_text_line(line.c_str());
    scan.body_text_mode = true;
    scan.body_from_current_depth = false;
    reset_result_text();
    return ms.text_list_head;
}

void macro_reset()
{
    for (PendingPattern &p : ms.pending)
        free_pattern(p);
    ms.pending.clear();
    ms.free_loose();
    ms.text_list_head = ms.text_list_tail = nullptr;
}
