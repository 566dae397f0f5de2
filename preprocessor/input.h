// input.h - the characters the scanner reads: source lines, include files and the expansion file.
//
// Characters come either from the line buffer (the current line of the current source or include
// file) or from the expansion file, an in-memory byte buffer with its own stream position into which
// macro bodies, loop texts and results are written to be read again. Each piece written there ends
// with a NUL; the read position and the positions saved on the macro stack make the file the
// program's input stack.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "diag.h"
#include "scanner.h"

// A source or include file read as a text stream: a carriage return right before a newline is
// dropped. Reads through its own buffer.
struct TextReader {
    FILE *file = nullptr;
    unsigned char buffer[65536];
    size_t length = 0;          // bytes in buffer
    size_t index = 0;           // the next byte to deliver
    bool at_end = false;        // the file has no more bytes
    // Kept by the text copier (copy_source_lines) while the buffer's contents stay: where the next
    // NUL, carriage return, form feed and metacharacter (stop_metachar) lie, from index on.
    bool stops_known = false;
    int stop_metachar = 0;
    size_t next_stop[4] = {};
};

constexpr int LINE_PIECE = 255;          // characters of a line delivered at most at once
constexpr int LINE_BUFFER_SIZE = 560;    // a line, its NUL and the appended include call
// A line ends at index LINE_PIECE - 1 at the latest, and it gets one include call (metacharacter,
// "include(", a name from the line, ")", newline, NUL) appended at most.
static_assert(LINE_BUFFER_SIZE >= (LINE_PIECE - 1) + 1 + 8 + LINE_PIECE + 3, "no room for the include call");
constexpr int INCLUDE_LEVELS = 32;

// Length of the "%while" (metacharacter and keyword) that store_loop_text writes before a WHILE
// loop's condition: reading the loop starts behind it, and a rewind goes back over it.
constexpr int WHILE_PREFIX_LENGTH = 6;

// The scanner's input: set here in input.cpp unless the comment names another writer.
struct Input {
    // source side
    TextReader *input_file = nullptr;           // the file being read (main source or include file)
    const char *current_file_name = nullptr;    // its name, as keep_file_name keeps it
    int16_t current_line = 0;                   // its line number, for markers and reports
    const char *destination_name = nullptr;     // the output file's name (command line or made from the source's)
    char line_buffer[LINE_BUFFER_SIZE] = {};    // the current line piece, NUL-ended; include_line_rewrite appends to it
    int line_index = 0;                         // the next character of line_buffer to deliver
    bool at_line_start = false;                 // nothing of the current line was delivered yet (a '$' there starts a control)
    bool include_line = false;                  // the line holds an include control, rewritten into a call
    bool line_rewritten = false;                // the line in the buffer carries its appended include call (once per line)
    int blank_start = 0, blank_end = 0;         // the control's text in line_buffer, blanked when reading reaches it
    bool include_popped = false;                // an include file just ended (the scanner then goes on in the includer)
    std::vector<TextReader *> file_stack;       // the includers' streams (at most 32)
    struct SavedInclude { int16_t expansion_newlines; int16_t line; const char *name; };
    std::vector<SavedInclude> include_value_stack;   // the includers' counters and names, beside file_stack

    // expansion side
    bool expansion_open = false;                // the expansion file exists
    std::vector<unsigned char> expansion;       // the expansion file's bytes
    std::vector<unsigned char> newline_count;   // per byte: how reading counted a newline there (1 line, 2 absorbed)
    long stream_position = 0;                   // the stream's own position
    bool reading_expansion = false;             // characters come from the expansion file (call.cpp and the scanner set it too)
    bool writing_expansion = false;             // unread_char writes into the expansion file (call.cpp)
    long read_position = 0;                     // the next byte of the expansion file to deliver
    long outer_end = 0;                         // the NUL that ends the outermost piece (0: none set)
    bool raw_expansion_read = false;            // NULs are delivered as bytes, not piece ends (read_past_nuls)
    int16_t expansion_newlines = 0;             // newlines of bodies still to read that do not count as source lines (call.cpp adds)
    long last_expansion_byte = -1;              // position of the last byte delivered from the file
    long outer_blank = -1;                      // the blank written after an outermost body (call.cpp)
    unsigned long pieces_read = 0;              // lines (or pieces of long lines) read from source files
    // Pieces appended at the end of the file, innermost last: the macro stack's height once the
    // piece's entries were pushed, and the piece's first byte. When such a piece has been read,
    // the file is cut back to its start, so that the file does not grow with each call.
    struct AppendedPiece { int macro_top; long start; };
    std::vector<AppendedPiece> appended_pieces;
};
extern Input in;

// The scanner's character source, all cases.
int read_next_char();

// The scanner's character source. A plain byte of a piece of the expansion file, the most common
// case, is delivered here; everything else (ends of pieces, source lines, the end) goes through
// read_next_char.
inline int next_char()
{
    const long p = in.read_position;
    if (in.reading_expansion && !in.raw_expansion_read && scan.current_char != -1 && p != in.outer_end &&
        p >= 0 && p < static_cast<long>(in.expansion.size())) {
        const int ch = in.expansion[static_cast<size_t>(p)];
        if (ch != 0) {
            in.stream_position = p + 1;
            in.last_expansion_byte = p;
            in.read_position = p + 1;
            if (in.at_line_start && ch == '$')
                in.include_line = true;
            in.at_line_start = false;
            return ch;
        }
    }
    return read_next_char();
}
// Moves the read position to `end` as reading the bytes up to it one by one with next_char
// would, when they are all plain bytes of a piece (no NUL, not the outermost end).
inline void skip_expansion_bytes(long end)
{
    const long start = in.read_position;
    if (in.at_line_start && in.expansion[static_cast<size_t>(start)] == '$')
        in.include_line = true;
    in.at_line_start = false;
    in.last_expansion_byte = end - 1;
    in.read_position = end;
    in.stream_position = end;
}
// Moves the position in the current source line on by `count` bytes as reading them one by one
// with next_char would, when they are plain bytes of the line (no NUL, no metacharacter, no '$'
// at the line's start, and the line is no include control line).
inline void skip_line_bytes(int count)
{
    in.last_expansion_byte = -1;
    in.line_index += count;
    in.at_line_start = false;
}
// Steps back over the character c just read; in writing mode, writes c to the expansion file.
inline void unread_char(int c);
// Counts the newline just read: a source line, or one absorbed by an expansion.
void count_line_end();
inline void count_newline(int c)
{
    if (c == '\n')
        count_line_end();
}
void track_paren(int c);
int read_source_line();
// The `length` bytes at the start of line_buffer are the next line piece (read_source_line, and
// the text copier's whole lines): ends them with their NUL and starts reading them.
inline void line_piece_loaded(int length)
{
    in.line_buffer[length] = '\0';
    in.line_index = 0;
    in.at_line_start = true;
    in.line_rewritten = false;
    in.pieces_read += 1;
}
// Looks for an include control ($INCLUDE(name) or $IC(name)) in the current line from position i
// on. It assumes a '$' at the line's start: the control word counts right behind position 0 or
// after white space. read_next_char calls it for a '$' that starts a line, and for a metacharacter
// in a line not yet known to hold a control (that metacharacter is then delivered as the '$').
// When a control is found, a made-up "%include(name)" call and a newline are appended behind the
// line's own newline in line_buffer, so that reading on takes that call after the line, and the
// control's text is marked for blanking (blank_start, blank_end). A malformed control gives
// error 25 (ERR_ILLEGAL_INCLUDE).
void include_line_rewrite(int i);
void blank_include_text();

void begin_expansion_piece();
void end_of_piece();
void leave_expansion_file();
void open_expansion_file();
void remove_expansion_file();
void store_loop_text(int kind);     // T_WHILE or T_REPEAT
void rewind_loop_text(int kind);
void skip_group();

// Makes the expansion file long enough to hold a byte at position p.
void grow_expansion_file(size_t p);

// The expansion file, and any one text of the storage pool, holds at most this many bytes. Real
// sources need a few MiB at most; a macro whose argument doubles at every level of recursion
// reaches the bound in a second or two and ends the run with error 37 instead of taking all memory.
constexpr size_t EXPANSION_FILE_LIMIT = size_t(256) << 20;
// Fatal error 37 when the expansion file would grow to `size` bytes, beyond the limit.
inline void check_expansion_size(size_t size)
{
    if (size > EXPANSION_FILE_LIMIT)
        fatal_error(ERR_OUT_OF_MEMORY);
}

// Writes one byte at the expansion file's stream position (what unread_char does in writing mode).
// Both run once per character, so they are inline.
inline void write_expansion_char(int c)
{
    const size_t p = static_cast<size_t>(in.stream_position);
    if (p >= in.expansion.size())
        grow_expansion_file(p);
    in.expansion[p] = static_cast<unsigned char>(c);
    in.newline_count[p] = 0;
    in.stream_position += 1;
}

// Writes n bytes as n calls of unread_char in writing mode would (the file is being read, and
// written at its stream position).
void write_expansion_text(const char *s, size_t n);

inline void unread_char(int c)
{
    if (!in.reading_expansion) {
        if (c != -1 && in.line_index > 0)
            in.line_index -= 1;
    } else if (!in.writing_expansion) {
        if (in.read_position > 0)
            in.read_position -= 1;
    } else {
        write_expansion_char(c);
        if (in.outer_end == 0)
            in.read_position += 1;
    }
}

void open_files(bool include);
// A copy of a file name that lives for the whole run (one per distinct name).
const char *keep_file_name(const std::string &name);
int push_include(const char *name);
void pop_include();
void close_all_files();

TextReader *open_text_reader(const char *name);
int reader_getc(TextReader *r);
// Fills the reader's buffer anew when it has been read to its end; false at the end of the file.
bool refill_text_reader(TextReader *r);
// True when the next byte to read is the NUL that ends the body of an expansion begun inside the
// expansion file (no blank follows such a body). step_over_body_end then passes that NUL as if it
// were a blank that ends the word being read, without ending the expansion: stepping the character
// back returns to the NUL, whose reading ends the expansion as usual.
bool at_nested_body_end();
void step_over_body_end();
// Reads on (raw_expansion_read set) until n NUL bytes have been read, leaving the input as reading
// them one by one with next_char would, or until the input ends.
void read_past_nuls(int n);
// Writes the rest of the stream into the expansion file (writing mode), line by line as the
// source reader delivers it: what follows a NUL in a line (or 255-character piece) is left out,
// and a last line without its line end gets one.
void copy_reader_text(TextReader *r);
void close_text_reader(TextReader *r);
