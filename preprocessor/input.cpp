// input.cpp - source lines, include files, the include-control rewrite and the expansion file.
//
// next_char() is the scanner's only character source. In line mode it delivers the current line of
// the current file (pieces of at most 255 characters); the assembler's include control ($INCLUDE(x),
// $IC(x)) is rewritten on the fly into a blanked control followed by the macro language's INCLUDE
// call. In expansion mode it reads the expansion file: pieces end with a NUL, where the read position
// saved on the macro stack is restored, and the outermost piece ends at `outer_end`.
#include "input.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unordered_set>

#include "diag.h"
#include "grammar.h"
#include "output.h"
#include "result.h"
#include "scanner.h"
#include "stacks.h"
#include "storage.h"
#include "symbols.h"
#include "tokens.h"

Input in;

namespace {
constexpr unsigned char COUNTED_AS_LINE = 1;
constexpr unsigned char COUNTED_AS_ABSORBED = 2;
constexpr int FORM_FEED = 12;

bool is_white(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The byte at the expansion file's position p (the stream then stands behind it), -1 past the end.
int read_expansion_byte(long p)
{
    if (p < 0 || p >= static_cast<long>(in.expansion.size())) {
        in.stream_position = p < 0 ? 0 : p;
        return -1;
    }
    in.stream_position = p + 1;
    return in.expansion[static_cast<size_t>(p)];
}

// Hands back what reading the newline at position p counted (used when a loop is rewound).
void uncount_newline_at(long p)
{
    if (p < 0 || p >= static_cast<long>(in.newline_count.size()) || in.expansion[static_cast<size_t>(p)] != '\n')
        return;
    unsigned char &how = in.newline_count[static_cast<size_t>(p)];
    if (how == COUNTED_AS_LINE)
        in.current_line = static_cast<int16_t>(in.current_line - 1);
    else if (how == COUNTED_AS_ABSORBED)
        in.expansion_newlines = static_cast<int16_t>(in.expansion_newlines + 1);
    how = 0;
}

// An expansion of d has ended: its depth, its being-expanded mark and its trace pair go.
void end_expansion(Definition *d)
{
    cs.expansion_depth -= 1;
    if (d) {
        if (d->active_expansions > 0)
            d->active_expansions -= 1;
        if (d->active_expansions == 0 && d->symbol && d->symbol->token == T_MACRO_NAME)
            d->symbol->value = 0;
    }
    if (trace_top_kind() == TRACE_EXPANSION)
        trace_pop_pair();
}

Definition *definition_named(const char *name)
{
    if (!name)
        return nullptr;
    return find_definition_by_kept_name(name);
}

const char *file_name_part(const char *name)
{
    const char *slash = std::strrchr(name, '\\');
    if (!slash)
        slash = std::strrchr(name, '/');
    return slash ? slash + 1 : name;
}

std::string host_path(const char *dir, const char *name) { return std::string(dir) + '/' + name; }

} // namespace

// File names live for the whole run (markers, reports and the pool's mark keep pointers to them);
// each distinct name is kept once.
const char *keep_file_name(const std::string &name)
{
    static std::unordered_set<std::string> names;
    return names.insert(name).first->c_str();
}

// ---------------------------------------------------------------------------------------------
// Text streams

TextReader *open_text_reader(const char *name)
{
    if (!name)
        return nullptr;
    FILE *f = std::fopen(name, "rb");
    if (!f)
        return nullptr;
    struct stat status;
    if (fstat(fileno(f), &status) != 0 || S_ISDIR(status.st_mode)) {
        std::fclose(f);   // a directory is not a source file
        return nullptr;
    }
    TextReader *r = new TextReader;
    r->file = f;
    return r;
}

bool refill_text_reader(TextReader *r)
{
    if (r->at_end)
        return false;
    r->length = std::fread(r->buffer, 1, sizeof r->buffer, r->file);
    r->index = 0;
    r->stops_known = false;
    if (r->length == 0) {
        // A file that cannot be read to its end is not a short file: the run fails, naming it.
        if (std::ferror(r->file))
            fatal_error(ERR_CANNOT_OPEN_SOURCE, in.current_file_name);
        r->at_end = true;
        return false;
    }
    return true;
}

static int reader_byte(TextReader *r)
{
    if (r->index == r->length && !refill_text_reader(r))
        return -1;
    return r->buffer[r->index++];
}

int reader_getc(TextReader *r)
{
    int c = reader_byte(r);
    if (c == '\r') {
        int next = reader_byte(r);
        if (next == '\n')
            return '\n';
        if (next != -1)
            r->index -= 1;   // the byte is still in the buffer
    }
    return c;
}

void copy_reader_text(TextReader *r)
{
    int c, last = '\n', piece = 0;
    bool after_nul = false;
    while ((c = reader_getc(r)) >= 0) {
        if (c == 0)
            after_nul = true;
        if (!after_nul) {
            unread_char(c);
            last = c;
        }
        piece += 1;
        if (c == '\n' || c == FORM_FEED || piece == LINE_PIECE) {
            piece = 0;
            after_nul = false;
        }
    }
    if (last != '\n' && last != FORM_FEED)
        unread_char('\n');   // a last line without its line end still ends
}

void close_text_reader(TextReader *r)
{
    if (!r)
        return;
    std::fclose(r->file);
    delete r;
}

// ---------------------------------------------------------------------------------------------
// Reading characters

void read_past_nuls(int n)
{
    // Fast path: the n NULs lie in the file from the read position on. Reading them one by one
    // through next_char would only move the position and count the characters.
    const long start = in.read_position;
    const size_t size = in.expansion.size();
    if (in.reading_expansion && in.raw_expansion_read && scan.current_char != -1 && n > 0 && start >= 0 &&
        static_cast<size_t>(start) < size) {
        const unsigned char *base = in.expansion.data();
        const unsigned char *p = base + start;
        int found = 0;
        while (found < n) {
            const void *nul = std::memchr(p, 0, size - static_cast<size_t>(p - base));
            if (!nul)
                break;
            p = static_cast<const unsigned char *>(nul) + 1;
            ++found;
        }
        if (found == n) {
            skip_expansion_bytes(static_cast<long>(p - base));
            return;
        }
    }
    for (int nuls = 0; nuls < n;) {
        int c = next_char();
        if (c < 0)
            break;
        if (c == 0)
            ++nuls;
    }
}

int read_next_char()
{
    if (scan.current_char == -1)
        fatal_error(ERR_PREMATURE_EOF);
    int ch;
    while (in.reading_expansion) {
        if (!in.raw_expansion_read && in.read_position == in.outer_end) {
            leave_expansion_file();
            break;
        }
        ch = read_expansion_byte(in.read_position);
        if (!in.raw_expansion_read && ch == 0) {
            end_of_piece();
            continue;
        }
        in.last_expansion_byte = in.read_position;
        in.read_position += 1;
        if (in.at_line_start && ch == '$')
            in.include_line = true;
        in.at_line_start = false;
        return ch;
    }

    in.last_expansion_byte = -1;
    // A NUL ends the delivery of its line, also when it is the line's first character: source
    // NUL bytes never reach the expansion file, where a NUL ends a piece.
    while (in.line_buffer[in.line_index] == '\0')
        if (read_source_line() == -1)
            return -1;
    ch = static_cast<unsigned char>(in.line_buffer[in.line_index]);
    in.line_index += 1;
    if ((in.at_line_start && ch == '$') || (ch == scan.metachar && !in.include_line)) {
        include_line_rewrite(in.line_index);
        if (in.include_line && ch != '$')
            ch = '$';
    }
    if (in.include_line && in.line_index == in.blank_start)
        blank_include_text();
    in.at_line_start = false;
    return ch;
}

bool at_nested_body_end()
{
    if (!in.reading_expansion || in.writing_expansion || in.raw_expansion_read ||
        in.read_position == in.outer_end || in.read_position >= static_cast<long>(in.expansion.size()) ||
        in.expansion[static_cast<size_t>(in.read_position)] != 0)
        return false;
    // The marker -1 on top of the macro stack: the NUL ends a macro body, not an argument or a result.
    const WordStack &m = cs.macro;
    return m.top >= 2 && !m.is_text[m.top - 1] && m.slots[m.top - 1] == -1;
}

void step_over_body_end()
{
    in.read_position += 1;
}

void write_expansion_text(const char *s, size_t n)
{
    if (n == 0)
        return;
    const size_t p = static_cast<size_t>(in.stream_position);
    if (p + n > in.expansion.size())
        grow_expansion_file(p + n - 1);
    std::memcpy(&in.expansion[p], s, n);
    std::memset(&in.newline_count[p], 0, n);
    in.stream_position += static_cast<long>(n);
    if (in.outer_end == 0)
        in.read_position += static_cast<long>(n);
}

void grow_expansion_file(size_t p)
{
    check_expansion_size(p + 1);
    in.expansion.resize(p + 1, 0);
    in.newline_count.resize(p + 1, 0);
}

void count_line_end()
{
    long p = in.last_expansion_byte;
    bool from_expansion = p >= 0 && p < static_cast<long>(in.expansion.size()) &&
                          in.expansion[static_cast<size_t>(p)] == '\n';
    if (in.expansion_newlines > 0) {
        in.expansion_newlines = static_cast<int16_t>(in.expansion_newlines - 1);
        if (from_expansion)
            in.newline_count[static_cast<size_t>(p)] = COUNTED_AS_ABSORBED;
    } else {
        in.current_line = static_cast<int16_t>(in.current_line + 1);
        in.include_line = false;
        if (from_expansion)
            in.newline_count[static_cast<size_t>(p)] = COUNTED_AS_LINE;
    }
    in.at_line_start = true;
}

void track_paren(int c)
{
    if (c == '(')
        scan.paren_depth += 1;
    else if (c == ')')
        scan.paren_depth -= 1;
}

// The bytes that reader_getc delivers as they are and that do not end a line, taken from the
// reader's buffer at once into line[i...] while the piece has room for more than one; gives the
// new i. What ends a line, a carriage return and the piece's last byte go the byte-wise way.
static int take_plain_bytes(TextReader *r, char *line, int i)
{
    const size_t room = static_cast<size_t>(LINE_PIECE - 1 - i);
    const size_t n = std::min(room, r->length - r->index);
    const unsigned char *from = r->buffer + r->index;
    size_t k = 0;
    while (k < n && from[k] != '\n' && from[k] != FORM_FEED && from[k] != '\r')
        ++k;
    std::memcpy(line + i, from, k);
    r->index += k;
    return i + static_cast<int>(k);
}

int read_source_line()
{
    char *b = in.line_buffer;
    int i = 0;
    for (;;) {
        int ch = in.input_file ? reader_getc(in.input_file) : -1;
        if (ch == '\n' || ch == FORM_FEED || (ch == -1 && i > 0)) {
            // A last line without a line end is read as if it had one.
            b[i] = static_cast<char>(ch == -1 ? '\n' : ch);
            line_piece_loaded(i + 1);
            return 1;
        }
        if (ch == -1) {
            pop_include();
            if (in.include_popped) {
                in.include_popped = false;
                i = 0;
                continue;
            }
            b[0] = '\0';
            in.line_index = 0;
            in.line_rewritten = false;
            return -1;
        }
        if (i == LINE_PIECE - 1) {
            b[i] = static_cast<char>(ch);
            line_piece_loaded(i + 1);
            return 1;
        }
        b[i++] = static_cast<char>(ch);
        i = take_plain_bytes(in.input_file, b, i);
    }
}

// ---------------------------------------------------------------------------------------------
// The include control at the start of a line

void include_line_rewrite(int i)
{
    // A line's include control is rewritten once: metacharacters read after an include call
    // was made or refused (the appended one among them) leave the line as it is.
    if (in.line_rewritten)
        return;
    char *b = in.line_buffer;
    char *newline = std::strchr(b, '\n');
    if (!newline)
        return;   // a piece of an over-long line carries no include control
    const int nl = static_cast<int>(newline - b);
    int p = i;
    int length = 0;
    for (;; ++p) {
        if (p >= nl)
            return;
        p = static_cast<int>(std::strpbrk(b + p, "iI;\n") - b);   // (b[nl] is the first newline)
        if (p >= nl || b[p] == ';')
            return;
        if (!(p == 1 || is_white(static_cast<unsigned char>(b[p - 1]))))
            continue;
        if (b[p + 1] == 'c' || b[p + 1] == 'C')
            length = 2;
        else if (nl - p >= 7 && strncasecmp(b + p, "include", 7) == 0)
            length = 7;
        else
            continue;
        int after = static_cast<unsigned char>(b[p + length]);
        if (is_white(after) || after == '(')
            break;   // the control word counts only before white space or '('
    }
    int q = p + length;
    while (q < nl && b[q] != '(' && b[q] != ';')
        ++q;
    if (q >= nl || b[q] != '(') {
        report_error(ERR_ILLEGAL_INCLUDE);
        return;
    }
    ++q;
    while (q < nl && is_white(static_cast<unsigned char>(b[q])))
        ++q;
    if (q >= nl) {
        report_error(ERR_ILLEGAL_INCLUDE);
        return;
    }
    const int name_start = q;
    while (q < nl && b[q] != ')')
        ++q;
    if (q >= nl) {
        report_error(ERR_ILLEGAL_INCLUDE);
        return;
    }
    const int close = q;
    in.blank_start = p;

    std::string call;
    call += static_cast<char>(scan.metachar);
    call += "include(";
    for (int k = name_start; k < close && !is_white(static_cast<unsigned char>(b[k])); ++k)
        call += b[k];
    in.blank_end = close + 1;

    if (scan.body_collecting) {
        // The rest of the line must not close the body being collected.
        int count = 1;
        for (int k = close + 1; k < nl; ++k) {
            if (b[k] == '(')
                ++count;
            else if (b[k] == ')')
                --count;
            if (scan.paren_depth + count == scan.body_end_depth) {
                report_error(ERR_ILLEGAL_INCLUDE);
                return;
            }
        }
    }
    call += ")\n";
    std::memcpy(b + nl, call.c_str(), call.size() + 1);
    in.include_line = true;
    in.line_rewritten = true;
}

void blank_include_text()
{
    for (int k = in.blank_start; k < in.blank_end; ++k)
        in.line_buffer[k] = ' ';
    in.blank_start = in.blank_end;
}

// ---------------------------------------------------------------------------------------------
// The expansion file

void open_expansion_file()
{
    in.expansion.clear();
    in.newline_count.clear();
    in.appended_pieces.clear();
    in.stream_position = 0;
    in.expansion_open = true;
    cs.trace_base = cs.trace.top;
}

void remove_expansion_file()
{
    in.expansion.clear();
    in.newline_count.clear();
    in.appended_pieces.clear();
    in.stream_position = 0;
    in.expansion_open = false;
}

void begin_expansion_piece()
{
    const char *name = cs.current_expansion ? kept_definition_name(cs.current_expansion) : nullptr;
    const int top = cs.macro.top;
    push_text(cs.macro, name);
    stack_push(cs.macro, in.read_position);
    if (!cs.keep_position) {
        in.stream_position = static_cast<long>(in.expansion.size());
        in.read_position = in.stream_position;
        if (cs.macro.top == top + 2)
            in.appended_pieces.push_back({cs.macro.top, in.stream_position});
    }
}

// Called when a piece has ended and its saved entries are popped: when it was appended at the end
// of the file, nothing behind its start is read again (the pieces begun inside it have ended
// before it), so the file is cut back to there. The read position and the outermost end lie
// before it anyway. The last byte delivered may lie inside it, but end_of_piece runs within
// next_char, which delivers another byte (or leaves the file) before anything looks at it.
static void reclaim_finished_piece()
{
    auto &pieces = in.appended_pieces;
    const int ended_top = cs.macro.top + 2;
    while (!pieces.empty() && pieces.back().macro_top > ended_top)
        pieces.pop_back();   // out of step with the macro stack: forget them, cut nothing
    if (pieces.empty() || pieces.back().macro_top != ended_top)
        return;
    long keep = pieces.back().start;
    pieces.pop_back();
    keep = std::max({keep, in.read_position, in.outer_end + 1, in.outer_blank + 1});
    if (keep >= static_cast<long>(in.expansion.size()))
        return;
    in.expansion.resize(static_cast<size_t>(keep));
    in.newline_count.resize(static_cast<size_t>(keep));
    in.stream_position = std::min(in.stream_position, keep);
}

void end_of_piece()
{
    // A form feed after the NUL marks an include file copied into the expansion file.
    long behind = in.stream_position;
    if (behind < static_cast<long>(in.expansion.size())) {
        in.stream_position = behind + 1;
        if (in.expansion[static_cast<size_t>(behind)] == FORM_FEED)
            pop_include();
    }
    if (cs.macro.top == 0)
        return;   // nothing saved to go back to: reading goes on behind the NUL
    intptr_t v = stack_pop(cs.macro);
    if (v == -1) {
        // The marker pushed when a macro's own expansion began: that expansion is over.
        end_expansion(cs.current_expansion);
        scan.exit_pending = false;
        cs.current_expansion = definition_named(pop_name(cs.macro));
        v = stack_pop(cs.macro);
    }
    in.read_position = static_cast<long>(v);
    const char *name = pop_name(cs.macro);
    if (name)
        cs.current_expansion = definition_named(name);
    reclaim_finished_piece();
}

void leave_expansion_file()
{
    // Only the blank written after an outermost macro body is cut from the word being read.
    if (!scan.token_text.empty() && in.outer_blank >= 0 && in.outer_blank == in.outer_end - 1 &&
        scan.token_text.back() == ' ')
        scan.token_text.pop_back();
    in.reading_expansion = false;
    scan.exit_pending = false;
    remove_expansion_file();
    trace_drop_expansions(cs.trace_base);
    if (cs.current_expansion) {
        end_expansion(cs.current_expansion);
        cs.current_expansion = nullptr;
        cs.current_call = nullptr;
    }
    in.read_position = 0;
    in.outer_end = 0;
    in.outer_blank = -1;
}

static void write_at_read_position(int c)
{
    in.stream_position = in.read_position;
    write_expansion_char(c);
    in.read_position += 1;
}

static int next_loop_char()
{
    int ch = next_char();
    if (ch == -1) {
        scan.current_char = -1;
        fatal_error(ERR_PREMATURE_EOF);
    }
    return ch;
}

void store_loop_text(int kind)
{
    in.read_position = 0;
    int groups = 1;
    if (kind == T_WHILE) {
        write_at_read_position(scan.metachar);   // WHILE_PREFIX_LENGTH bytes with the keyword
        for (const char *w = "while"; *w; ++w)
            write_at_read_position(*w);
        groups = 2;
    }
    int ch;
    do
        ch = next_loop_char();
    while (ch != '(');
    for (int g = 0; g < groups; ++g) {
        int depth = 1;
        write_at_read_position('(');
        while (depth > 0) {
            ch = next_loop_char();
            write_at_read_position(ch);
            if (ch == '(')
                ++depth;
            else if (ch == ')')
                --depth;
        }
        if (g + 1 < groups) {
            // white space between the condition and the body is kept; its '(' opens the body
            while ((ch = next_loop_char()) != '(')
                write_at_read_position(ch);
        }
    }
    scan.current_char = 0;
    in.stream_position = in.read_position;
    write_expansion_char(0);
    in.outer_end = in.read_position;
}

void rewind_loop_text(int kind)
{
    // Walks back over one parenthesised group whose ')' is at the read position, un-counting the
    // newlines that reading it counted; the read position ends on the group's '('.
    auto walk_group = [] {
        int depth = -1;
        long p = in.read_position - 1;
        while (depth < 0 && p >= 0) {
            int c = read_expansion_byte(p);
            scan.current_char = c;
            uncount_newline_at(p);
            if (c == '(')
                ++depth;
            else if (c == ')')
                --depth;
            --p;
        }
        in.read_position = p + 1;
    };
    in.read_position -= 1;
    walk_group();
    if (kind == T_WHILE) {
        long p = in.read_position - 1;
        while (p >= 0 && read_expansion_byte(p) != ')') {
            uncount_newline_at(p);
            --p;
        }
        in.read_position = p;
        walk_group();
        in.read_position -= WHILE_PREFIX_LENGTH;
        if (in.read_position < 0)
            in.read_position = 0;
    }
}

void skip_group()
{
    int ch;
    do {
        ch = next_char();
        scan.current_char = ch;
        if (ch == -1)
            fatal_error(ERR_PREMATURE_EOF);
        count_newline(ch);
    } while (ch != '(');
    int depth = 1;
    while (depth > 0) {
        ch = next_char();
        scan.current_char = ch;
        if (ch == -1)
            fatal_error(ERR_PREMATURE_EOF);
        if (ch == '(')
            ++depth;
        else if (ch == ')')
            --depth;
        count_newline(ch);
    }
}

// ---------------------------------------------------------------------------------------------
// Files

// Opens current_file_name (with the ASMDIR fallback); for the main source also names and opens the
// destination. Returns false when an include file cannot be opened.
bool open_files_checked(bool include)
{
    const char *given = in.current_file_name;
    const char *part = file_name_part(given);
    const char *dot = std::strrchr(part, '.');
    size_t base_length = dot ? static_cast<size_t>(dot - part) : std::strlen(part);

    in.input_file = open_text_reader(given);
    const char *asmdir = std::getenv("ASMDIR");
    if (!in.input_file && asmdir) {
        in.current_file_name = keep_file_name(host_path(asmdir, given));
        in.input_file = open_text_reader(in.current_file_name);
    }
    if (!in.input_file) {
        if (include)
            return false;
        in.current_line = 0;
        fatal_error(ERR_CANNOT_OPEN_SOURCE, asmdir ? part : given);
    }
    if (include)
        return true;

    if (!in.destination_name)
        in.destination_name = keep_file_name(std::string(part, base_length) + ".src");
    if (std::strcmp(in.current_file_name, in.destination_name) == 0) {
        in.current_line = 0;
        fatal_error(ERR_IDENTICAL_FILES);
    }
    // The same file under another name (other spelling, hard or symbolic link) is refused as well,
    // before opening it for writing could truncate the source.
    struct stat source_status, destination_status;
    if (fstat(fileno(in.input_file->file), &source_status) == 0 &&
        stat(in.destination_name, &destination_status) == 0 &&
        source_status.st_dev == destination_status.st_dev && source_status.st_ino == destination_status.st_ino) {
        in.current_line = 0;
        fatal_error(ERR_IDENTICAL_FILES);
    }
    out.file = std::fopen(in.destination_name, "w");
    if (!out.file) {
        in.current_line = 0;
        fatal_error(ERR_CANNOT_OPEN_OUTPUT, in.destination_name);
    }
    begin_destination();
    return true;
}

void open_files(bool include) { open_files_checked(include); }

// True when the reader's file is the destination being written (a regular file, by device and
// inode): reading it would read the output back as it grows, without end.
static bool is_destination(const TextReader *r)
{
    struct stat include_status, destination_status;
    return out.file && fstat(fileno(r->file), &include_status) == 0 &&
           fstat(fileno(out.file), &destination_status) == 0 && S_ISREG(include_status.st_mode) &&
           include_status.st_dev == destination_status.st_dev && include_status.st_ino == destination_status.st_ino;
}

int push_include(const char *name)
{
    TextReader *saved_file = in.input_file;
    const char *saved_name = in.current_file_name;
    in.current_file_name = keep_file_name(name);
    if (!open_files_checked(true)) {
        in.current_file_name = saved_name;
        report_error(ERR_CANNOT_OPEN_INCLUDE, name);
        gram.error_reported = false;
        in.input_file = saved_file;
        return 0;
    }
    if (is_destination(in.input_file)) {
        close_text_reader(in.input_file);
        in.current_file_name = saved_name;
        in.input_file = saved_file;
        fatal_error(ERR_IDENTICAL_FILES);
    }
    if (in.file_stack.size() >= static_cast<size_t>(INCLUDE_LEVELS)) {
        close_text_reader(in.input_file);
        in.current_file_name = saved_name;
        report_error(ERR_INCLUDE_TOO_DEEP, name);
        gram.error_reported = false;
        in.input_file = saved_file;
        return 0;
    }
    in.file_stack.push_back(saved_file);
    in.include_value_stack.push_back({in.expansion_newlines, in.current_line, saved_name});
    if (scan.include_marker_to_buffer) {
        result.buffer = "\n# 1 \"" + std::string(in.current_file_name) + "\"\n";
        scan.include_marker_to_buffer = false;
    } else {
        put_format("\n# 1 \"%s\"\n", in.current_file_name);
    }
    cs.include_entered = true;
    trace_set_top_kind(TRACE_EXPANSION);
    return 1;
}

void pop_include()
{
    if (in.file_stack.empty())
        return;
    trace_pop_pair();
    close_text_reader(in.input_file);
    in.input_file = in.file_stack.back();
    in.file_stack.pop_back();
    Input::SavedInclude saved = in.include_value_stack.back();
    in.include_value_stack.pop_back();
    in.current_file_name = saved.name;
    in.current_line = static_cast<int16_t>(saved.line + 1);
    if (scan.body_collecting) {
        append_to_body_text(("\n# " + std::to_string(in.current_line) + " \"" + in.current_file_name + "\"\n").c_str());
    } else {
        put_format("\n# %d \"%s\"", in.current_line, in.current_file_name);
        // The marker always ends its line: by the newline the text copy still holds, else here.
        if (!scan.output_holds_newline)
            put_format("\n");
    }
    in.expansion_newlines = saved.expansion_newlines;
    in.include_popped = true;
    check_destination();
}

void close_all_files()
{
    if (in.input_file) {
        close_text_reader(in.input_file);
        in.input_file = nullptr;
    }
    for (TextReader *r : in.file_stack)
        close_text_reader(r);
    in.file_stack.clear();
    close_destination();
    if (in.expansion_open)
        remove_expansion_file();
}
