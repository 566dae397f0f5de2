// result.cpp - the result text of calls and the number format.
#include "result.h"

#include <cctype>
#include <cstdio>

// Keeps the result shared by all calls as a buffer that outranks a string, and converts between
// 16-bit numbers and their hexadecimal text.
char shared_empty_string[1] = {0};
ResultText result{std::string(), shared_empty_string};

const char *result_text()
{
    if (!result.buffer.empty())
        return result.buffer.c_str();
    return result.string;
}

void reset_result_text()
{
    result.buffer.clear();
    // set_result_string stores the shared empty string for null, so the pointer can be written
    // through here.
    if (result.string != shared_empty_string) {
        // The old string is emptied in place, as whoever still holds it will see.
        const_cast<char *>(result.string)[0] = '\0';
        result.string = shared_empty_string;
    }
}

void result_append(const char *text) { result.buffer += text; }

void set_result_string(const char *pool_text) { result.string = pool_text ? pool_text : shared_empty_string; }

std::string number_text(int v)
{
    int16_t s = static_cast<int16_t>(v);
    char digits[8];
    std::snprintf(digits, sizeof digits, "%x", static_cast<unsigned>(static_cast<uint16_t>(s)));
    std::string text;
    // Negative values are below 16 too, so -32768 gives 08000H, while 160 gets its zero from the
    // letter test: a0 becomes 0a0H.
    if (s < 16 || std::isalpha(static_cast<unsigned char>(digits[0])))
        text += '0';
    text += digits;
    text += 'H';
    return text;
}

void format_number(int v) { result.buffer += number_text(v); }

int16_t read_hex_value(const char *text)
{
    uint16_t v = 0;
    for (const char *p = text; *p && std::isxdigit(static_cast<unsigned char>(*p)); ++p) {
        int c = std::toupper(static_cast<unsigned char>(*p));
        int digit = c <= '9' ? c - '0' : c - 'A' + 10;
        // Each step keeps the low 16 bits, so 12345H reads as 2345H.
        v = static_cast<uint16_t>(v * 16 + digit);
    }
    return static_cast<int16_t>(v);
}
