// token.h - the lowest layer of the builder: logical makefile lines, words with
// quotes, path parts, and the one diagnostic routine every module reports through.
//
// None of this knows makefile syntax. A logical line is a physical line with its
// line end and trailing blanks removed, joined with the following lines while it
// ends in a single backslash. Words are separated by blanks; a quoted part ("..."
// or '...', backslash escapes the quote) is never split and keeps its quotes.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Space, tab, newline, vertical tab, form feed and carriage return.
constexpr bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
constexpr bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Where the builder is reading: the makefile's name and line (-1 while no makefile is read).
struct DiagState {
    std::string makefile;
    int line = -1;
};
extern DiagState diag;

// Reports text on the standard error stream: "bodrin: text", or with the makefile
// name and line while one is being read. A status other than 0 ends the run with
// that status (-1 becomes exit status 255); status 0 only reports.
void fatal(int status, const std::string &text);

// Reads the next logical line of f into line (continuations joined, the line end and
// trailing blanks removed); counts lines in diag.line. False at end of input.
bool read_line(std::FILE *f, std::string &line);

// Given the position of a quote character, the position of the matching closing quote
// (or text.size()); given any other character, the position after it.
size_t skip_quoted(std::string_view text, size_t pos);

// A word scanner over text, strtok style without changing the text: each call of
// next_word gives the next word, its start in the text and the character that ended
// it (a blank, or 0 at the end).
struct WordScan {
    std::string_view text;
    size_t pos = 0;
};
struct Word {
    std::string_view text;
    size_t start = 0;   // offset of the word in the scanned text
    size_t end = 0;     // offset just after the word
    char separator = 0; // the blank that ended it, or 0 at the end of the text
};
bool next_word(WordScan &scan, Word &word);

// All words of text, in order.
std::vector<std::string> split_words(std::string_view text);

// The file-name part of path (after the last ':', '/' or '\'); when dir is given it
// receives the text before that separator, or is cleared (has_dir false) when there is none.
std::string split_path(std::string_view path, std::string *dir = nullptr, bool *has_dir = nullptr);
