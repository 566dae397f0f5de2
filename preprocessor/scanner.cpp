// scanner.cpp - the lexical scanner of the macro language.
//
// Text mode copies characters to the output one character late (so output caused by reading the
// next character, such as an include-end marker, comes first) until the metacharacter starts a
// call. Call mode returns the call's tokens; what a token is depends on the mode variables that
// the grammar switches: the argument delimiter, expression mode, pattern arguments, body texts.
// The scanner re-reads characters by stepping the input back and keeps at most one pending token.
#include "scanner.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "call.h"
#include "copier.h"
#include "diag.h"
#include "grammar.h"
#include "input.h"
#include "macro.h"
#include "output.h"
#include "result.h"
#include "stacks.h"
#include "storage.h"
#include "symbols.h"
#include "tokens.h"

// Turns the input characters into tokens for the grammar, with all state in this one object.
// next_token repeats scan_token, which copies plain text until a call starts and then picks a
// reader by the mode flags: pattern argument, body text, expression or word. A reader that returns
// 0 leaves the deciding character in current_char. If that is the metacharacter, save_call_state
// stacks the surrounding state and the nested call begins. The flags are tested in a fixed order,
// and several are cleared as they are used, so moving a test changes which token comes out.
Scanner scan;

// Run at the start of each scan. It leaves pending_token and current_char alone, because they
// carry over from one token to the next.
void reset_token_state()
{
    scan.token_text.clear();
    scan.word_text = shared_empty_string;
    scan.leading_blank_count = 0;
    scan.word_length = 0;
}

namespace {
// These range tests do not depend on the locale, and the end mark -1 matches none of them.
bool is_white(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool is_letter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(int c) { return is_digit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
int upper(int c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

// Records the character in current_char, which later steps test or give back. Code that must keep
// the old current_char calls next_char directly instead.
int read_current() { return scan.current_char = next_char(); }

// What copy_text returns when the text copier has taken a call itself (a parameter reference, or
// a simple macro call at source level): next_token then starts over, as it would for the token
// after it.
constexpr int CALL_TAKEN = -2;

// The metacharacter and a digit n: the next n characters are taken literally.
void escape_chars(int n)
{
    // Inside an expression the digit is dropped and the characters after it are read as ordinary
    // expression input.
    if (scan.expression_mode)
        return;
    for (int i = 0; i < n; ++i) {
        int c = read_current();
        if (c == -1)
            return;
        if (scan.call_mode)
            scan.token_text += static_cast<char>(c);
        else
            put_char(c);
        if (c == '\n')
            in.current_line = static_cast<int16_t>(in.current_line + 1);
    }
}

// Text mode: copies text up to the metacharacter that starts a call.
int copy_text()
{
    // A token still pending was read as part of a call, so its character goes back to the input to
    // be copied as text.
    if (scan.pending_token) {
        unread_char(scan.current_char);
        scan.pending_token = 0;
    }
    while (!scan.call_started) {
        int ch = read_current();
        if (ch != scan.metachar && ch != -1) {
            count_newline(ch);
            int pending = ch;
            for (;;) {
                if (COPIER_SHORTCUTS) {
                    copy_expansion_run(pending);
                    copy_source_lines(pending);
                }
                // Set just while the next character is read, so that code run by that read can
                // tell that a newline is held here and not yet written.
                scan.output_holds_newline = pending == '\n';
                int c = read_current();
                scan.output_holds_newline = false;
                if (c == scan.metachar || c == -1)
                    break;
                count_newline(c);
                put_char(pending);
                pending = c;
            }
            // The loop ends with one character still held. It is written before the metacharacter
            // is acted on, so the text before a call comes out first.
            put_char(pending);
        }
        if (scan.current_char == -1)
            return T_INPUT_END;
        if (after_metachar() == 0) {
            if (COPIER_SHORTCUTS && (take_parameter_reference() || take_simple_call()))
                return CALL_TAKEN;
            // call_started ends this loop, and call_mode sends the following scans past copy_text.
            // The blank delimiter makes is_word_end stop at the end of a name.
            scan.call_started = true;
        }
    }
    scan.call_mode = true;
    scan.delimiter = ' ';
    return T_METACHAR;
}

// The name after a metacharacter can end exactly where the body of an expansion begun inside the
// expansion file ends (such a body has no blank after it). When the name is a parameter or local of
// that expansion, it ends there, before the body's NUL is read, so it is looked up while that
// expansion is still current. Any other name reads on behind the body as before.
static bool name_ends_with_body()
{
    if (scan.previous_token != T_METACHAR || scan.delimiter != ' ' || scan.pattern_argument_mode ||
        scan.expression_mode || !cs.current_expansion || scan.word_length >= 31 || !at_nested_body_end())
        return false;
    // The lookups here are only a trial, so the lookup state is put back and the real lookup of
    // the name starts from the same point.
    const LookupState saved = save_lookup_state();
    const char *name = scan.token_text.c_str();
    bool named = find_parameter(cs.current_expansion, name) || find_local(cs.current_expansion, name);
    restore_lookup_state(saved);
    return named;
}

// Leading white space goes into token_text but not into word_length: two blanks and "ab" give a
// text of four characters, leading_blank_count 2 and word_length 2. is_word_end may replace ch,
// for instance after a comment, so the loop must use ch as it stands after that call.
void collect_word()
{
    int ch = read_current();
    while (is_white(ch)) {
        scan.token_text += static_cast<char>(ch);
        count_newline(ch);
        scan.leading_blank_count += 1;
        ch = read_current();
    }
    while (!is_word_end(ch)) {
        scan.token_text += static_cast<char>(ch);
        scan.word_length += 1;
        count_newline(ch);
        if (name_ends_with_body()) {
            step_over_body_end();
            // A blank stands in for the end of the body, so word_token sees a name that ended
            // normally.
            ch = scan.current_char = ' ';
            break;
        }
        ch = read_current();
    }
    if (scan.append_blank)
        scan.token_text += ' ';
    if (scan.word_text[0] == '\0')
        scan.word_text = pool_copy(scan.token_text.c_str());
    else
        scan.word_text = pool_concat(scan.word_text, scan.token_text.c_str());
}

// Decides by the previous token whether a known symbol counts as a keyword. LOCAL, THEN, ELSE and
// FI count only after a closing parenthesis or a group end. Other symbols count after '*', or
// after the metacharacter if their token value is at least T_METACHAR. e is set even when the
// answer is false.
bool is_keyword_here(const char *text, Symbol *&e)
{
    e = lookup_symbol(text);
    if (!e)
        return false;
    int prev = scan.previous_token;
    if (e->token == T_LOCAL || e->token == T_THEN || e->token == T_ELSE || e->token == T_FI)
        return prev == ')' || prev == T_GROUP_END;
    if (prev == '*')
        return true;
    if (prev == T_METACHAR)
        return e->token >= T_METACHAR;
    return false;
}

// Returns a token, or 0 when the word alone decides nothing and scan_token must act on the
// character that ended it.
int word_token()
{
    collect_word();
    int t = scan.current_char;
    if (t == scan.delimiter && !scan.call_started && t != ' ') {
        // The result text built so far precedes the last word of the argument. The two are joined
        // before the reset, because the reset empties the old result string in place.
        scan.token_string = pool_concat(result_text(), scan.word_text);
        reset_result_text();
        scan.pending_token = t;
        return T_TEXT;
    }
    scan.call_started = false;
    // An empty word passes this test as well, since 0 <= 0. With two blanks before a comma the
    // size and the count are both 2, so the comma itself becomes the token.
    bool only_leading_blanks = static_cast<int>(scan.token_text.size()) <= scan.leading_blank_count;
    bool listed_end = t == '(' || t == ' ' || t == ',' || t == ')';
    // A word ended by '*' is still a word; only an empty one gives the '*' at once.
    if ((scan.delimiter != ' ' && !listed_end) || (t == '*' && scan.word_length == 0) ||
        scan.pattern_argument_mode || only_leading_blanks)
        return 0;
    // A printable terminator becomes the pending token. Blanks, control characters and the end
    // mark go back to the input instead.
    if (t > ' ' && t < 127)
        scan.pending_token = t;
    else
        unread_char(t);
    Symbol *e = nullptr;
    if ((scan.previous_token == T_METACHAR || scan.previous_token == '*' || scan.keyword_anywhere) &&
        is_keyword_here(scan.token_text.c_str(), e)) {
        scan.token_string = e->name.c_str();
        // The keyword chooses the delimiter for its arguments, and open_paren_token lets
        // is_word_end accept the next '(' once as a token of its own.
        if (e->argument_delimiter) {
            scan.delimiter = e->argument_delimiter;
            scan.open_paren_token = true;
        }
        return e->token;
    }
    scan.token_string = pool_copy(scan.token_text.c_str());
    return T_TEXT;
}

void skip_white_counting(int &ch)
{
    ch = read_current();
    while (is_white(ch)) {
        count_newline(ch);
        ch = read_current();
    }
}

// Collects hexadecimal digits first and settles the base by the suffix afterwards. Without a
// suffix the number is decimal.
int scan_number(int ch)
{
    std::string digits;
    int suffix = 0;
    while (is_hex_digit(ch)) {
        int u = upper(ch);
        digits += static_cast<char>(u);
        // D and B are both digits and suffixes, so one character is read ahead. In 1BH the B is
        // followed by H and stays a digit, giving 27. In 10B followed by a blank it is taken off
        // as the suffix, giving 2.
        if (u == 'D' || u == 'B') {
            int next = next_char();
            unread_char(next);
            if (!is_hex_digit(next) && upper(next) != 'H') {
                digits.pop_back();
                suffix = u;
                break;
            }
        }
        ch = read_current();
    }
    if (!suffix) {
        if (ch == scan.metachar && after_metachar() == 0) {
            scan.token_text += digits;
            scan.current_char = ch;
            return T_METACHAR;
        }
        suffix = upper(ch);
    }
    int base;
    switch (suffix) {
    case 'B': case 'Y': base = 2; break;
    case 'O': base = 8; break;
    case 'D': case 'T': base = 10; break;
    case 'H': base = 16; break;
    default: base = 0; break;
    }
    if (base) {
        // the suffix is consumed
        int next = next_char();
        unread_char(next);
    } else {
        base = 10;
        unread_char(ch);
    }
    // Arithmetic wraps at 16 bits and the result is stored signed, so 65535 and 0FFFFH both become
    // -1.
    uint16_t value = 0;
    for (char c : digits) {
        int digit = c <= '9' ? c - '0' : c - 'A' + 10;
        value = static_cast<uint16_t>(value * base + digit);
    }
    scan.token_number = static_cast<int16_t>(value);
    return T_NUMBER;
}

int expression_token()
{
    int ch;
    skip_white_counting(ch);
    // Comments and escapes between operands are used up by after_metachar, and white space is
    // skipped again behind each one.
    while (ch == scan.metachar && after_metachar() != 0)
        skip_white_counting(ch);
    // With 0 returned and the metacharacter in current_char, scan_token saves the state and starts
    // the nested call.
    if (ch == scan.metachar)
        return 0;
    if (is_digit(ch)) {
        int t = scan_number(ch);
        return t == T_METACHAR ? 0 : t;
    }
    if (is_word_end(ch))
        return ch;
    scan.token_text += static_cast<char>(ch);
    ch = read_current();
    while (is_letter(ch)) {
        scan.token_text += static_cast<char>(ch);
        ch = read_current();
    }
    // Operator words stay operators even where a user macro or variable has their name.
    if (Symbol *e = lookup_keyword(scan.token_text.c_str())) {
        unread_char(ch);
        scan.token_string = e->name.c_str();
        return e->token;
    }
    char last = scan.token_text.back();
    scan.token_text.pop_back();
    // A parenthesis that is_word_end did not take as an end is returned as its own token here.
    if (last == '(' || last == ')') {
        unread_char(ch);
        return last;
    }
    if (ch == scan.metachar)
        return 0;
    scan.expression_error = true;
    unread_char(ch);
    return T_ERROR;
}

// Reads what may follow a finished branch, in either letter case. ELSE is accepted only while
// if_tail is 2. Anything else that is not FI is reported, and T_FI is returned all the same so
// that the grammar can close the construct.
int if_tail_token()
{
    int ch;
    skip_white_counting(ch);
    int u = upper(ch);
    if (u == 'E' && scan.if_tail == 2) {
        scan.token_text += static_cast<char>(ch);
        bool matched = true;
        for (const char *w = "LSE"; *w && matched; ++w) {
            int c = read_current();
            if (upper(c) == *w)
                scan.token_text += static_cast<char>(c);
            else
                matched = false;
        }
        if (matched)
            return T_ELSE;
        scan.token_text.clear();
    } else if (u == 'F') {
        int c = read_current();
        if (c == 'I' || c == 'i')
            return T_FI;
    }
    report_error(ERR_MISSING_FI);
    unread_char(scan.current_char);
    return T_FI;
}

// Returns 1 for an ordinary character, 2 when after_metachar has dealt with the metacharacter, and
// 0 when a call starts.
int metachar_in_argument(int ch)
{
    if (ch != scan.metachar)
        return 1;
    if (after_metachar() != 0)
        return 2;
    // The metacharacter goes back so that word_token reads it again. collect_word then moves the
    // argument text read so far into word_text, where save_call_state picks it up.
    unread_char(ch);
    return 0;
}

// Compares the input with the pattern delimiter (the current character is read again first).
bool match_delimiter()
{
    unread_char(scan.current_char);
    const std::string &d = scan.pattern_delimiter;
    size_t start = scan.token_text.size();
    size_t matched = 0;
    while (matched < d.size()) {
        int c = read_current();
        if (c != static_cast<unsigned char>(d[matched])) {
            unread_char(c);
            break;
        }
        scan.token_text += static_cast<char>(c);
        ++matched;
    }
    // A delimiter found inside parentheses does not end the argument and is treated like a failed
    // match.
    if (matched == d.size() && scan.paren_depth == 0)
        return true;
    if (matched > 1 && scan.pattern_kind != DELIMITER_BLANK) {
        // Only the first matched character stays in the text; the others are stepped over
        // backwards and scanned again. For the delimiter END and the input ENX, the E is kept and
        // scanning resumes at N.
        for (size_t k = 1; k < matched; ++k)
            unread_char(0);
        scan.token_text.resize(start + 1);
    }
    return false;
}

// Reads characters of a pattern argument until stop(ch); 1 at the stop, 0 for a call, -1 unbalanced.
// The end of input before the stop leaves the call unfinished: fatal, as reading on would be.
template <typename Stop> int read_argument_chars(Stop stop)
{
    for (;;) {
        int ch = read_current();
        if (ch == -1)
            fatal_error(ERR_PREMATURE_EOF);
        if (stop(ch))
            return 1;
        track_paren(ch);
        if (scan.paren_depth < 0)
            return -1;
        int m = metachar_in_argument(ch);
        if (m == 0)
            return 0;
        if (m == 1)
            scan.token_text += static_cast<char>(ch);
    }
}

int scan_pattern_argument()
{
    for (;;) {
        int r;
        if (scan.pattern_kind == DELIMITER_LITERAL) {
            // -2 equals no character, so with an empty delimiter the stop test never succeeds.
            int first = scan.pattern_delimiter.empty() ? -2 : static_cast<unsigned char>(scan.pattern_delimiter[0]);
            r = read_argument_chars([first](int ch) { return ch == first; });
            if (r != 1)
                return r;
        } else {
            r = read_argument_chars([](int ch) { return is_white(ch); });
            if (r != 1)
                return r;
            if (scan.pattern_kind == DELIMITER_BLANK)
                return 1;
            count_newline(scan.current_char);
            int ch = read_current();
            while (is_white(ch)) {
                count_newline(ch);
                scan.token_text += static_cast<char>(ch);
                ch = read_current();
            }
            if (ch == -1)
                fatal_error(ERR_PREMATURE_EOF);   // the identifier that ends the argument never came
        }
        // match_delimiter appends what it matches to token_text. This position lets a full match
        // be cut off again, so the delimiter does not become part of the argument.
        size_t end = scan.token_text.size();
        if (match_delimiter()) {
            scan.token_text.resize(end);
            return 1;
        }
        // read_argument_chars tests for the stop before it counts parentheses, so a delimiter's
        // first character has not been counted yet.
        if (scan.token_text.size() > end) {
            // the first character of the attempt stays in the argument
            track_paren(static_cast<unsigned char>(scan.token_text[end]));
            if (scan.paren_depth < 0)
                return -1;
        }
    }
}
} // namespace

void unread_pending()
{
    if (scan.pending_token) {
        unread_char(scan.current_char);
        scan.pending_token = 0;
    }
}

// Useful only while collect_body_text is at work, because that function clears body_line when it
// starts.
void append_to_body_text(const char *text) { scan.body_line += text; }

// The rest of a comment after the metacharacter and its quote: up to the closing quote or the
// end of the line, whose newline is counted.
static void skip_comment()
{
    int c;
    do
        c = read_current();
    while (c != '\'' && c != '\n' && c != -1);
    count_newline(c);
}

// Classifies what follows the metacharacter: 0 starts a call, 2 means a comment or an escape has
// been used up, and 1, possible only in a starred definition, means the metacharacter stands
// alone. The following character is read with next_char, so current_char still holds the
// metacharacter when a call starts.
int after_metachar()
{
    int ch = next_char();
    if (ch == '\'') {
        skip_comment();
        return 2;
    }
    // In this mode the metacharacter and the character after it stay in the text. For '(' the
    // matching ')' must be kept too, so close_paren_pending tells is_word_end to add it. Clearing
    // append_blank stops collect_word from adding its blank.
    if (scan.append_blank && !scan.local_mode && (ch == '(' || is_digit(ch))) {
        scan.token_text += static_cast<char>(scan.metachar);
        scan.token_text += static_cast<char>(ch);
        scan.append_blank = false;
        if (ch == '(') {
            scan.close_paren_pending = true;
            unread_char(ch);
            return 0;
        }
    }
    if (is_digit(ch)) {
        escape_chars(ch - '0');
        return 2;
    }
    unread_char(ch);
    return (is_letter(ch) || !scan.starred_definition) ? 0 : 1;
}

// Tests whether ch ends the word, and also has side effects: it can read on past comments, replace
// ch, add to token_text and change paren_depth. Call it once for each character read, or
// parentheses are counted twice.
bool is_word_end(int &ch)
{
    for (;;) {
        if (ch == scan.metachar) {
            if (scan.delimiter == ' ')
                return true;
            int r = after_metachar();
            if (r == 0)
                return true;
            // The lone metacharacter of a starred definition belongs to the word.
            if (r == 1)
                return false;
            ch = read_current();
            continue;
        }
        if (ch == -1) {
            // The end of an included file does not end the word. If an include was popped, reading
            // goes on in the file below it; otherwise the input is at its end and so is the word.
            pop_include();
            if (!in.include_popped)
                return true;
            in.include_popped = false;
            ch = read_current();
            continue;
        }
        break;
    }
    if (ch == '(' && scan.open_paren_token) {
        scan.open_paren_token = false;
        return true;
    }
    if (ch == '*')
        return scan.delimiter == ' ' && !scan.expression_mode;
    if (ch == ',')
        return scan.delimiter == ',' || scan.delimiter == ' ';
    if (ch == ':')
        return scan.delimiter == ' ' && in.reading_expansion;
    if (is_white(ch) || ch == '(' || ch == ')') {
        if (scan.delimiter == ' ')
            return true;
        if (scan.delimiter == ',' || scan.delimiter == ')' || scan.delimiter == '(') {
            // Nested parentheses belong to the argument. Starting at depth 1, "a(b)c)" goes to 2,
            // back to 1, and ends at the last ')'.
            if (ch == ')' && scan.paren_depth == 1) {
                if (scan.close_paren_pending) {
                    scan.token_text += ')';
                    scan.close_paren_pending = false;
                }
                return true;
            }
            if (!scan.expression_mode) {
                if (ch == ')')
                    scan.paren_depth -= 1;
                else if (ch == '(')
                    scan.paren_depth += 1;
            }
        }
    }
    if (scan.expression_mode || scan.delimiter != ' ')
        return false;
    // Reached only while a name is read: letters, digits, '?' and '_' continue it, and anything
    // else ends it.
    return !(is_letter(ch) || is_digit(ch) || ch == '?' || ch == '_');
}

// Stacks the surroundings of a nested call and gives the call a fresh state. The values must be
// popped in reverse order, and the two mode flags are on the stack only when the call did not
// start inside an expression. expression_mode is therefore cleared last, after both tests of it.
void save_call_state()
{
    if (scan.expression_mode)
        begin_expression_call();
    push_text(cs.state, pool_concat(result_text(), scan.word_text));
    if (!scan.expression_mode) {
        stack_push(cs.state, scan.pattern_argument_mode);
        scan.pattern_argument_mode = false;
        stack_push(cs.state, scan.literal_mode);
        scan.literal_mode = false;
    }
    stack_push(cs.state, scan.paren_depth);
    stack_push(cs.state, scan.delimiter);
    scan.paren_depth = 0;
    scan.delimiter = ' ';
    reset_result_text();
    scan.call_started = true;
    scan.expression_mode = false;
}

TextLine *collect_body_text()
{
    // A new body ends relative to the current depth. One resumed after a nested call takes the
    // depth that was stacked when the call interrupted it.
    int end_depth = (scan.literal_mode || scan.body_from_current_depth) ? scan.paren_depth
                                                                         : static_cast<int>(pop_number(cs.state));
    scan.body_collecting = true;
    scan.body_end_depth = end_depth;
    scan.body_line.clear();
    TextLine *head = nullptr;
    auto end_line = [&head] {
        head = append_text_line(scan.body_line.c_str());
        scan.body_line.clear();
    };
    int ch;
    for (;;) {
        ch = read_current();
        if (ch == '\n') {
            count_newline(ch);
            scan.body_line += '\n';
            end_line();
            continue;
        }
        // Long lines are stored in pieces of at most LINE_PIECE characters. The character just
        // read goes back before it is counted, so a parenthesis at the cut is counted once.
        if (scan.body_line.size() >= static_cast<size_t>(LINE_PIECE)) {
            unread_char(ch);
            end_line();
            continue;
        }
        track_paren(ch);
        // With an end depth of 1, the body "a(b)" goes to 2 and back to 1, and the next ')' brings
        // 0 and ends it.
        if (scan.paren_depth == end_depth - 1 || ch == -1)
            break;
        if (ch == scan.metachar && !scan.literal_mode) {
            // Comments and escapes are handled as in plain text; only a call interrupts the body.
            int next = next_char();
            if (next == '\'') {
                skip_comment();
                continue;
            }
            if (is_digit(next)) {
                // Escaped characters skip track_paren, so an escaped ')' does not end the body.
                for (int n = next - '0'; n > 0; --n) {
                    int c = read_current();
                    if (c == -1)
                        break;
                    scan.body_line += static_cast<char>(c);
                    if (c == '\n') {
                        in.current_line = static_cast<int16_t>(in.current_line + 1);
                        end_line();
                    }
                }
                continue;
            }
            unread_char(next);
            // A call interrupts the body: the end depth is stacked for the resumption, the partial
            // line is stored, and the metacharacter goes back for the next scan to find. The
            // character after it was given back first, so both are read again in their original
            // order.
            stack_push(cs.state, end_depth);
            end_line();
            unread_char(ch);
            scan.include_marker_to_buffer = true;
            close_text_list();
            scan.body_collecting = false;
            return head;
        }
        scan.body_line += static_cast<char>(ch);
    }
    if (ch == -1)
        report_error(ERR_PREMATURE_EOF);
    end_line();
    // The closing ')' is handed on as the pending token. It has already been counted, so the depth
    // is raised back to end_depth.
    scan.pending_token = ch;
    if (ch == ')')
        scan.paren_depth += 1;
    scan.body_collecting = false;
    return head;
}

static int scan_token();

// Hides CALL_TAKEN from the grammar: after a call that the copier handled itself, scanning simply
// starts again.
int next_token()
{
    int t;
    do
        t = scan_token();
    while (t == CALL_TAKEN);
    return t;
}

static int scan_token()
{
    reset_token_state();
    if (scan.if_tail) {
        int t = if_tail_token();
        scan.if_tail = 0;
        if (t == T_FI)
            return T_FI;
        // The ELSE group is read like an argument: its '(' is a token of its own, and ')' is the
        // delimiter.
        scan.open_paren_token = true;
        scan.delimiter = ')';
        return T_ELSE;
    }
    // A real end of input closes the files and yields T_END. After a popped include, a blank
    // replaces the end mark and scanning continues.
    if (scan.current_char == -1 && scan.pending_token <= 0) {
        if (!in.include_popped) {
            in.current_line = static_cast<int16_t>(in.current_line - 1);
            close_all_files();
            return T_END;
        }
        scan.current_char = ' ';
        in.include_popped = false;
    }
    if (scan.exit_pending && in.reading_expansion && !scan.exit_skip_blocked) {
        // Discards input until reading it clears exit_pending or reaches the end. The last
        // character read goes back for normal scanning.
        while (scan.exit_pending && scan.current_char != -1)
            read_current();
        unread_char(scan.current_char);
    }
    if (!scan.call_mode)
        return copy_text();
    if (scan.pattern_argument_mode) {
        int r = scan_pattern_argument();
        if (r == 1) {
            scan.token_string = pool_concat(result_text(), scan.token_text.c_str());
            reset_result_text();
            // The argument text is returned now, and its end mark waits as the pending token.
            scan.pending_token = T_ARGUMENT_END;
            return T_TEXT;
        }
        if (r == -1) {
            report_error(ERR_UNBALANCED_ARGUMENT);
            gram.error_reported = true;
            return T_ERROR;
        }
    }
    if (scan.group_end_flag) {
        scan.group_end_flag = false;
        return T_GROUP_END;
    }
    if (scan.skip_group_flag) {
        // The character read ahead goes back so that skip_group starts with it. No skip is made
        // when both branch flags are set and no WHILE is pending, but the group end is returned
        // either way.
        unread_char(scan.current_char);
        if (scan.while_pending || !scan.then_taken || !scan.else_taken)
            skip_group();
        scan.while_pending = false;
        scan.delimiter = ' ';
        scan.open_paren_token = false;
        scan.skip_group_flag = false;
        scan.pending_token = 0;
        return T_GROUP_END;
    }
    // At source level the loop's text is first stored in the expansion file and then read from
    // there. Inside an expansion it is already being read from that file, so only the modes are
    // set.
    if (scan.while_pending || scan.repeat_pending) {
        if (in.reading_expansion) {
            scan.open_paren_token = true;
            scan.expression_mode = false;
        } else {
            open_expansion_file();
            if (scan.while_pending) {
                store_loop_text(T_WHILE);
                scan.expression_mode = true;
                in.read_position = WHILE_PREFIX_LENGTH;
            } else {
                store_loop_text(T_REPEAT);
                in.read_position = 0;
                scan.expression_mode = false;
            }
        }
        in.reading_expansion = true;
        scan.while_pending = false;
        scan.repeat_pending = false;
    }
    if (scan.body_text_mode) {
        // body_from_current_depth is cleared only afterwards, because collect_body_text reads it
        // to find its end depth.
        scan.token_lines = collect_body_text();
        scan.body_from_current_depth = false;
        scan.body_text_mode = false;
        return T_BODY_TEXT;
    }
    int t;
    if (scan.expression_mode) {
        t = expression_token();
        if (t != 0)
            return t;
    } else {
        t = word_token();
        // Only a word right after the metacharacter or '*' is traced as a call name. The empty
        // word in front of a '*' is left out.
        if ((scan.previous_token == T_METACHAR || scan.previous_token == '*') && (scan.current_char != '*' || t != 0))
            trace_push(scan.word_text, TRACE_CALL);
        if (t != 0)
            return scan.starred_definition ? T_STARRED_WORD : t;
    }
    // The reader returned 0, so the character that stopped it decides: a nested call, the end of
    // input, or the character as its own token.
    if (scan.current_char == scan.metachar) {
        save_call_state();
        return T_METACHAR;
    }
    return scan.current_char == -1 ? T_INPUT_END : scan.current_char;
}

void reset_scanner_state()
{
    // Assigning a fresh Scanner returns each field to its initial value, so a field added later is
    // covered without a line here.
    scan = Scanner();
}
