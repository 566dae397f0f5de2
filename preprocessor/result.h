// result.h - the result text every call leaves behind, and the number format.
//
// A call's result is the result buffer when it is not empty (text built in place: numbers, local
// names, input lines), otherwise the result string (text made as a whole, a pool string).
#pragma once
#include <string>

struct ResultText {
    std::string buffer;
    const char *string;   // pool string or the shared empty string
};
extern ResultText result;
extern char shared_empty_string[1];

// The current result text (buffer when non-empty, else string).
const char *result_text();
void reset_result_text();
void result_append(const char *text);
void set_result_string(const char *pool_text);
// Appends v's 16-bit text (lower-case hex, H suffix, leading 0 where needed) to the buffer.
void format_number(int v);
std::string number_text(int v);
// Reads a result text back as a hexadecimal number into 16 bits, stopping at a non-digit.
int16_t read_hex_value(const char *text);
