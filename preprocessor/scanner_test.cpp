// scanner_test.cpp - tokens handed over to the grammar, with the hand-over's mode switches.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "grammar.h"
#include "input.h"
#include "output.h"
#include "scanner.h"
#include "stacks.h"
#include "storage.h"
#include "symbols.h"
#include "tokens.h"

#include <unistd.h>

namespace {

// Runs the real token path: each text goes through a file on disk, and what the scanner copies
// lands in a temporary file. All state is in globals, so start() has to set it up again for each
// text.
class ScannerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Once per suite, because install_symbol adds a new entry on every call and pool_init
        // allocates a new block 0.
        install_keywords();
        pool_init();
    }
    void start(const std::string &text)
    {
        // One file per process: ctest runs the tests of this suite side by side.
        path = ::testing::TempDir() + "scanner_test." + std::to_string(getpid()) + ".a51";
        FILE *f = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        // A test may call start() more than once, so the previous reader and output are closed
        // before new ones are opened.
        TearDown();
        reset_scanner_state();
        trace_clear();
        in.input_file = open_text_reader(path.c_str());
        in.current_file_name = path.c_str();
        in.current_line = 1;
        in.line_buffer[0] = '\0';
        in.line_index = 0;
        in.reading_expansion = false;
        out.file = std::tmpfile();
    }
    std::string output()
    {
        std::fflush(out.file);
        std::rewind(out.file);
        std::string s;
        // Reading up to EOF leaves the position at the end, so text copied later is appended.
        for (int c; (c = std::fgetc(out.file)) != EOF;)
            s += static_cast<char>(c);
        return s;
    }
    void TearDown() override
    {
        close_text_reader(in.input_file);
        in.input_file = nullptr;
        if (out.file)
            std::fclose(out.file);
        // Cleared because TearDown runs again, from start() or the framework, and must not close
        // the same file twice.
        out.file = nullptr;
    }
    ~ScannerTest() override
    {
        if (!path.empty())
            std::remove(path.c_str());
    }
    std::string path;
};

TEST_F(ScannerTest, EvalCallTokensAndModes)
{
    start("ab%EVAL(1+2)\n");
    EXPECT_EQ(next_grammar_token(), T_METACHAR);
    EXPECT_EQ(output(), "ab");   // the '%' is not written
    EXPECT_EQ(next_grammar_token(), T_EVAL);
    EXPECT_EQ(scan.delimiter, ')');
    EXPECT_TRUE(scan.open_paren_token);
    // The '(' was already read when the word EVAL ended; it waits here and is the next token.
    EXPECT_EQ(scan.pending_token, '(');
    EXPECT_TRUE(scan.expression_mode);
    EXPECT_EQ(next_grammar_token(), '(');
    EXPECT_EQ(next_grammar_token(), T_NUMBER);
    EXPECT_EQ(scan.token_number, 1);
    EXPECT_EQ(next_grammar_token(), T_PLUS);
    EXPECT_EQ(next_grammar_token(), T_NUMBER);
    EXPECT_EQ(scan.token_number, 2);
    EXPECT_EQ(next_grammar_token(), ')');
    EXPECT_EQ(scan.delimiter, ' ');
    EXPECT_EQ(scan.paren_depth, 0);
}

TEST_F(ScannerTest, NumberSuffixesAndDigits)
{
    struct Case {
        const char *text;
        int value;
    };
    // H is base 16, B and Y 2, O 8, D, T or no suffix 10. A final H makes an earlier B or D a
    // digit: 0ABH is 10*16+11 = 171. Digits are not checked against the base, so 19B is 1*2+9 =
    // 11. Values keep 16 signed bits: 1FFFFH becomes FFFFH, -1.
    const Case cases[] = {{"10H", 16},  {"0FFH", 255}, {"101B", 5},    {"101Y", 5},  {"17O", 15},
                          {"10D", 10},  {"10T", 10},   {"12", 12},     {"0ABH", 171}, {"1FFFFH", -1},
                          {"0ffh", 255}, {"19B", 11},  {"0bbh", 187},  {"1dh", 29}};
    for (const Case &c : cases) {
        start(std::string(c.text) + ")\n");
        // Puts the scanner where it stands after "%EVAL(", with one parenthesis open for the ')'
        // to close.
        scan.call_mode = true;
        scan.expression_mode = true;
        scan.delimiter = ')';
        scan.paren_depth = 1;
        EXPECT_EQ(next_grammar_token(), T_NUMBER) << c.text;
        EXPECT_EQ(scan.token_number, c.value) << c.text;
        EXPECT_EQ(next_grammar_token(), ')') << c.text;   // the suffix was consumed
        TearDown();
    }
}

TEST_F(ScannerTest, OperatorWordsAfterTheMetacharacterAreNames)
{
    start("%EQ %HIGH ");
    EXPECT_EQ(next_grammar_token(), T_METACHAR);
    EXPECT_EQ(next_grammar_token(), T_TEXT);
    EXPECT_STREQ(scan.token_string, "EQ");
}

TEST_F(ScannerTest, WordEndsInsideACall)
{
    // with a blank delimiter letters, digits, '?' and '_' form a word; '$' and '.' end it
    start("%ab_1?$x");
    EXPECT_EQ(next_grammar_token(), T_METACHAR);
    EXPECT_EQ(next_grammar_token(), T_TEXT);
    // The token keeps its lower case; only the lookup's name buffer is in upper case.
    EXPECT_STREQ(scan.token_string, "ab_1?");
    EXPECT_EQ(next_grammar_token(), '$');
}

TEST_F(ScannerTest, AWordEndedByAStarKeepsItsName)
{
    start("%N*2");
    EXPECT_EQ(next_grammar_token(), T_METACHAR);
    EXPECT_EQ(next_grammar_token(), T_TEXT);
    EXPECT_STREQ(scan.token_string, "N");
    // Outside an expression the star is a plain character, not T_TIMES.
    EXPECT_EQ(next_grammar_token(), '*');
    start("%*DEFINE(");
    EXPECT_EQ(next_grammar_token(), T_METACHAR);
    EXPECT_EQ(next_grammar_token(), '*');
    EXPECT_EQ(next_grammar_token(), T_DEFINE);
}

TEST_F(ScannerTest, IfTailAcceptsElseInAnyCaseAndLeavesWhatFollowsFi)
{
    start(" eLsE(");
    scan.call_mode = true;
    scan.if_tail = 2;
    EXPECT_EQ(next_grammar_token(), T_ELSE);
    // FI is matched without looking for a word end, so the X stays unread.
    start("FIX");
    scan.call_mode = true;
    scan.if_tail = 1;
    EXPECT_EQ(next_grammar_token(), T_FI);
    EXPECT_EQ(next_char(), 'X');
}

} // namespace
