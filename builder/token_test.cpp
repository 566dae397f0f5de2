// Tests of the line reader, the word splitter and split_path.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "token.h"

namespace {

struct Read {
    std::vector<std::string> lines;
    int last_line = 0; // line counter after the last logical line
};

// Sets diag.line to 0 because read_line counts up before it reads, so the first line becomes 1.
// Afterwards it goes back to -1, the value that makes fatal leave out the makefile name and line.
Read read_all(const std::string &text)
{
    // The stream is opened for reading only, so the const_cast never leads to a write; the
    // explicit size keeps the terminating null out of the input.
    std::FILE *f = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
    Read r;
    std::string line;
    diag.line = 0;
    while (read_line(f, line)) {
        r.lines.push_back(line);
        // Taken inside the loop because the call that finds the end of input also raises the
        // counter: for "abc" it is 1 here but 2 once the loop ends.
        r.last_line = diag.line;
    }
    std::fclose(f);
    diag.line = -1;
    return r;
}

TEST(ReadLine, LogicalLines)
{
    struct Case {
        const char *input;
        std::vector<std::string> lines;
        int last_line;
    } cases[] = {
        // the continuation takes the place of the backslash: a, three blanks, b
        {"a \\\n  b\n", {"a   b"}, 2},
        {"a\\\\\nb\n", {"a\\\\", "b"}, 2},            // two backslashes: not continued
        {"\\\nx\n", {"\\", "x"}, 2},                  // a lone backslash is no continuation
        {"abc", {"abc"}, 1},                          // no final newline
        {"x \t\r\n\n", {"x", ""}, 2},                 // carriage return goes with the blanks
        {"a\\\nb\\\nc\nd\n", {"abc", "d"}, 4},        // two continuations
        {"a \\", {"a"}, 2},                           // continuation at the end of input
    };
    for (const Case &c : cases) {
        Read r = read_all(c.input);
        EXPECT_EQ(r.lines, c.lines) << c.input;
        EXPECT_EQ(r.last_line, c.last_line) << c.input;
    }
}

TEST(ReadLine, LongLinesAreReadWhole)
{
    // 5000 exceeds the 4096-byte block of read_physical, so that line is put together from two
    // appends.
    for (size_t n : {161u, 162u, 163u, 5000u}) {
        std::string body(n, 'x');
        Read r = read_all(body + "\nend\n");
        ASSERT_EQ(r.lines.size(), 2u);
        EXPECT_EQ(r.lines[0], body);
    }
}

std::vector<std::string> words_of(const std::string &text) { return split_words(text); }

TEST(Words, QuotesKeepBlanksAndStayInTheWord)
{
    EXPECT_EQ(words_of("cc \"a b\" 'c d'"), (std::vector<std::string>{"cc", "\"a b\"", "'c d'"}));
    // An unclosed quote runs to the end of the text, blanks included.
    EXPECT_EQ(words_of("x \"ab c"), (std::vector<std::string>{"x", "\"ab c"}));
    EXPECT_EQ(words_of("a\"b \\\" c\"d e"), (std::vector<std::string>{"a\"b \\\" c\"d", "e"}));
    EXPECT_EQ(words_of(" \t "), std::vector<std::string>{});
}

TEST(Words, NextWordReportsSeparatorAndPosition)
{
    std::string text = "ab\tcd ";
    // The scan only views this string, so it must outlive the scan. After "cd" the position is 6,
    // the text's size, and the next call returns false.
    WordScan scan{text};
    Word w;
    ASSERT_TRUE(next_word(scan, w));
    EXPECT_EQ(w.text, "ab");
    EXPECT_EQ(w.separator, '\t');
    ASSERT_TRUE(next_word(scan, w));
    EXPECT_EQ(w.text, "cd");
    EXPECT_EQ(w.start, 3u);
    EXPECT_EQ(w.separator, ' ');
    EXPECT_FALSE(next_word(scan, w));

    std::string last = "x y";
    WordScan s2{last};
    next_word(s2, w);
    next_word(s2, w);
    EXPECT_EQ(w.separator, 0);
}

TEST(SkipQuoted, FindsTheClosingQuote)
{
    // The quote at offset 3 follows a backslash and is stepped over, so the match is at 5.
    EXPECT_EQ(skip_quoted("\"a\\\"b\"c", 0), 5u);
    EXPECT_EQ(skip_quoted("'ab", 0), 3u);
    EXPECT_EQ(skip_quoted("xy", 0), 1u);
}

TEST(SplitPath, FileAndDirectoryParts)
{
    struct Case {
        const char *path, *file, *dir;
        bool has_dir;
    } cases[] = {
        {"C:\\src\\x.a51", "x.a51", "C:\\src", true},
        {"x.a51", "x.a51", "", false},
        {"a:x.a51", "x.a51", "a", true},
        {"src/sub/y.c", "y.c", "src/sub", true},
        {"dir/", "", "dir", true},
    };
    for (const Case &c : cases) {
        std::string dir;
        // Starts as the opposite of the expected value, so the check fails unless split_path
        // writes the flag.
        bool has = !c.has_dir;
        EXPECT_EQ(split_path(c.path, &dir, &has), c.file) << c.path;
        EXPECT_EQ(dir, c.dir) << c.path;
        EXPECT_EQ(has, c.has_dir) << c.path;
    }
}

TEST(Fatal, MessageLayouts)
{
    diag.line = -1;
    // The death test runs fatal in a child process, so the exit does not end the test program.
    EXPECT_EXIT(fatal(1, "no room"), testing::ExitedWithCode(1), "^bodrin: no room\n$");
    diag.makefile = "makefile";
    diag.line = 7;
    EXPECT_EXIT(fatal(-1, "Unexpected end of line seen"), testing::ExitedWithCode(255),
                "^bodrin: makefile, line 7: Unexpected end of line seen\n$");
    diag.line = -1;
}

} // namespace
