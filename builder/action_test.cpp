// action_test.cpp - removing the quoting of command lines.
#include <gtest/gtest.h>

#include "action.h"

namespace {

struct UnquoteCase {
    const char *in;
    const char *out;
};

// Outside quotes a backslash escapes only '"', '\'' and '\'; inside double quotes only
// '"' and '\'; inside single quotes nothing.
constexpr UnquoteCase unquote_cases[] = {
    {"plain text", "plain text"},
    {"'a  b'", "a  b"},
    {"\"a b\" c", "a b c"},
    {R"("a\"b")", R"(a"b)"},
    {R"(a\"b)", R"(a"b)"},
    {R"(a\'b)", "a'b"},
    {R"(a\\b)", R"(a\b)"},
    {R"(a\nb)", R"(a\nb)"},
    {R"("x\ny")", R"(x\ny)"},
    {R"("a\\b")", R"(a\b)"},
    {R"("a\'b")", R"(a\'b)"},
    {R"('a\"b')", R"(a\"b)"},
    {R"('a\'b)", R"(a\b)"},
    {"\"it's\"", "it's"},
    {"'say \"hi\"'", "say \"hi\""},
    {"\"open to the end", "open to the end"},
    {"\"\"''", ""},
    {R"(end\)", R"(end\)"},
};

TEST(Unquote, RemovesQuotesAndEscapes)
{
    for (const UnquoteCase &c : unquote_cases) {
        std::string text = c.in;
        unquote(text);
        EXPECT_EQ(text, c.out) << "input: " << c.in;
    }
}

} // namespace
