// macro.h - user macro definitions: DEFINE's call patterns, LOCAL names, bodies.
//
// %DEFINE(name pattern) LOCAL names (body) makes a definition record (symbols.h):
// the parameters and the delimiter texts between them (blank, @identifier or a
// literal text), the local names (newest first) and the body as a list of text
// lines. The body-collection helpers are what the scanner uses while it reads a
// body line by line; a call inside a body (without '*') interrupts the list and
// continue_body appends the call's result to it.
#pragma once

struct Definition;
struct TextLine;

// Grammar entry points.
const char *read_define_pattern(const char *text);   // -> the macro name (pool), or nullptr
void read_local_names(const char *text);
Definition *define_macro(const char *pattern_name, TextLine *body);
TextLine *continue_body(TextLine *list);             // action point body_call_done

// The text-line list under construction.
TextLine *append_text_line(const char *text);        // -> the list's head
void close_text_list();
void set_text_list(TextLine *list);

// Pattern reading, shared with MATCH. The cursor moves over what was read.
const char *read_identifier(const char *&cursor);    // -> pool string, or nullptr after error 8
const char *read_delimiter(const char *&cursor);     // -> pool string or nullptr; sets scan.pattern_kind

void macro_reset();   // forgets the pattern lists of unfinished definitions
