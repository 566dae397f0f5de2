// result_test.cpp - the number text of results and reading it back.
#include <gtest/gtest.h>

#include "result.h"

namespace {

struct NumberCase {
    int value;
    const char *text;
};

// Every row of the format's ranges, both ends, negatives and 16-bit truncation.
const NumberCase number_cases[] = {
    {0, "00H"},       {9, "09H"},       {10, "0aH"},      {15, "0fH"},      {16, "10H"},
    {159, "9fH"},     {160, "0a0H"},    {255, "0ffH"},    {256, "100H"},    {2559, "9ffH"},
    {2560, "0a00H"},  {4095, "0fffH"},  {4096, "1000H"},  {32767, "7fffH"}, {-1, "0ffffH"},
    {-32768, "08000H"}, {-5, "0fffbH"}, {0x12345, "2345H"}, {0x1ffff, "0ffffH"},
};

TEST(NumberText, FormatsSixteenBitValues)
{
    for (const NumberCase &c : number_cases)
        EXPECT_EQ(number_text(c.value), c.text) << c.value;
}

TEST(NumberText, FormatNumberAppendsToTheBuffer)
{
    reset_result_text();
    format_number(10);
    format_number(16);
    EXPECT_STREQ(result_text(), "0aH10H");
    reset_result_text();
    EXPECT_STREQ(result_text(), "");
}

TEST(NumberText, ReadsBackAsSixteenBits)
{
    EXPECT_EQ(read_hex_value("0fffbH"), -5);
    EXPECT_EQ(read_hex_value("0aH"), 10);
    EXPECT_EQ(read_hex_value("08000H"), -32768);
    EXPECT_EQ(read_hex_value("12345H"), 0x2345);
    EXPECT_EQ(read_hex_value(""), 0);
    EXPECT_EQ(read_hex_value("-01H"), 0);   // stops at the first non-digit
}

TEST(ResultText, BufferWinsOverStringAndResetEmptiesTheString)
{
    char text[] = "pooled";
    reset_result_text();
    set_result_string(text);
    EXPECT_STREQ(result_text(), "pooled");
    result_append("buf");
    EXPECT_STREQ(result_text(), "buf");
    reset_result_text();
    EXPECT_STREQ(result_text(), "");
    EXPECT_EQ(text[0], '\0');   // the old string was emptied in place
}

} // namespace
