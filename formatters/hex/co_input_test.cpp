// co_input_test.cpp - the number scanners and the -s list of the hex formatters.
#include "co_error.h"
#include "co_input.h"

#include <gtest/gtest.h>

namespace {

// A failed scan must only return false; the value is compared just for accepted text. For
// 99999999999 the scanner stops accumulating at 9999999999, already above INT_MAX, and then clamps
// to 2147483647.
TEST(Scan, DecimalTakesWhatPercentDWould)
{
    struct Case { const char *text; bool ok; long value; };
    const Case cases[] = {
        {"32", true, 32},   {"16x", true, 16}, {" 7", true, 7},   {"+5", true, 5},
        {"-3", true, -3},   {"", false, 0},    {"x1", false, 0},  {"-", false, 0},
        {"99999999999", true, 2147483647},
    };
    for (const Case &c : cases) {
        long v = -999;
        EXPECT_EQ(co_scan_decimal(c.text, &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(Scan, HexTakesWhatPercentXWould)
{
    struct Case { const char *text; bool ok; uint32_t value; };
    // "0xg" gives 0 because the prefix is skipped only when a hex digit follows it, so the scan
    // reads the 0 and stops at x. "-1" wraps modulo 2^32, while 0x123456789 is clamped.
    const Case cases[] = {
        {"1234", true, 0x1234}, {"ffFF", true, 0xFFFF},   {"0x10", true, 0x10},
        {"0xg", true, 0},       {"10,20", true, 0x10},    {"-1", true, 0xFFFFFFFF},
        {"", false, 0},         {"g", false, 0},          {",5", false, 0},
        {"123456789", true, 0xFFFFFFFF},
    };
    for (const Case &c : cases) {
        uint32_t v = 0xDEAD;
        EXPECT_EQ(co_scan_hex(c.text, &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(SectionList, IsSortedAndAnySeparatorWorks)
{
    co_run r;
    co_section_list(r, "5,0;2x9");
    EXPECT_TRUE(r.s_flag);
    EXPECT_EQ(r.sectnum, (std::vector<long>{0, 2, 5, 9}));
    // The second call on the same run must replace the first list, not extend it; 255 is the
    // highest number accepted.
    co_section_list(r, "255");
    EXPECT_EQ(r.sectnum, (std::vector<long>{255}));
}

TEST(SectionListDeathTest, BadListsEndTheRun)
{
    struct Case { const char *text; const char *message; };
    // "1," fails because a separator must be followed by another number. "3,1,3" is sorted to
    // 1,3,3 on the first pass, and the next pass finds the equal pair.
    const Case cases[] = {
        {"", "^-s option: illegal section list\\.\nUsage:"},
        {"1,", "^-s option: illegal section list\\.\nUsage:"},
        {"1,,2", "^-s option: illegal section list\\.\nUsage:"},
        {"3,1,3", "^Fatal: section 3 specified twice\\.\n$"},
        {"256", "^Fatal: a\\.out file can't contain more than 255 sections!\n$"},
    };
    // Usage errors print this text after their message, which the first three patterns rely on.
    co_err.usage = "Usage: test\n";
    for (const Case &c : cases)
        EXPECT_EXIT({ co_run r; co_section_list(r, c.text); }, ::testing::ExitedWithCode(1),
                    c.message)
            << c.text;
}

}  // namespace
