// output_test.cpp - the record writer: number, letter, name and data encodings,
// and rewriting in place.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "output.h"
#include "tests/scratch_output.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes records through out_rec and compares the whole output with hand-written bytes, so a
// missing, extra or misplaced byte fails. Each fixture test opens its own scratch output before
// its body runs. The tests without the fixture check computed sizes and the fatal exit on
// mismatched arguments.
class OutputTest : public ::testing::Test {
protected:
    ScratchOutput scratch;
    void SetUp() override { ASSERT_TRUE(scratch.open()); }
    Bytes written() { return scratch.bytes(); }
};

struct NumberCase {
    uint32_t value;
    Bytes bytes;
};

TEST_F(OutputTest, NumbersTakeTheFewestBytes)
{
    // The values sit on both sides of the size limits: 0x7F is its own single byte, while 0x80
    // already needs the prefix 0x81.
    const NumberCase cases[] = {
        {0, {0x00}},
        {0x7F, {0x7F}},
        {0x80, {0x81, 0x80}},
        {0xFF, {0x81, 0xFF}},
        {0x100, {0x82, 0x01, 0x00}},
        {0x1234, {0x82, 0x12, 0x34}},
        {0x10000, {0x83, 0x01, 0x00, 0x00}},
        {0x12345678, {0x84, 0x12, 0x34, 0x56, 0x78}},
        {0xFFFFFFFF, {0x84, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    Bytes want;
    for (const NumberCase &c : cases) {
        out_rec("i", c.value);
        out_rec("l", c.value);
        want.insert(want.end(), c.bytes.begin(), c.bytes.end());
        want.insert(want.end(), c.bytes.begin(), c.bytes.end());
    }
    EXPECT_EQ(written(), want);
}

TEST_F(OutputTest, FixedNumbersAlwaysTakeFourBytes)
{
    out_rec("LL", 5, 0x12345678u);
    EXPECT_EQ(written(), (Bytes{0x84, 0, 0, 0, 5, 0x84, 0x12, 0x34, 0x56, 0x78}));
}

TEST_F(OutputTest, NegativeNumbersAreUnsigned32Bit)
{
    // The long argument is narrowed to 32 bits as well, so -2L becomes 0xFFFFFFFE.
    out_rec("il", -1, -2L);
    EXPECT_EQ(written(), (Bytes{0x84, 0xFF, 0xFF, 0xFF, 0xFF, 0x84, 0xFF, 0xFF, 0xFF, 0xFE}));
}

TEST_F(OutputTest, BytesLettersNamesAndData)
{
    const uint8_t data[] = {0xE0, 0x00, 0x7F};
    // 0x1F2 loses its high byte and gives 0xF2; 'W' is 0x57, and setting the top bit gives 0xD7.
    out_rec("bbcs", 0x1F2, 0xE2, 'W', "ab");
    out_rec("s", "");
    out_rec("bd", 0xED, 3, data);
    out_rec("x-b", 9);   // characters without a meaning write nothing and take nothing
    EXPECT_EQ(written(), (Bytes{0xF2, 0xE2, 0xD7, 0x02, 'a', 'b', 0x00, 0xED, 0x03, 0xE0, 0x00,
                                0x7F, 0x09}));
}

TEST_F(OutputTest, TextAndDataLongerThanALengthByteAreCutAt255)
{
    const std::string name(300, 'n');
    const std::vector<uint8_t> data(300, 0x5A);
    out_rec("s", name);
    out_rec("d", 300, data.data());
    // This marker must directly follow the 255 data bytes, which shows that the cut tail is not
    // written.
    out_rec("b", 0xE1);
    Bytes want;
    want.push_back(0xFF);
    want.insert(want.end(), 255, 'n');
    want.push_back(0xFF);
    want.insert(want.end(), 255, 0x5A);
    want.push_back(0xE1);
    EXPECT_EQ(written(), want);
}

TEST_F(OutputTest, PositionsAndRewritingInPlace)
{
    EXPECT_EQ(out_filepos(), 0);
    out_rec("bL", 0xE2, 0);
    out_rec("b", 0xE1);
    EXPECT_EQ(out_filepos(), 7);
    // Offset 1 is the 0x84 prefix. The fixed form again takes five bytes, so the rewrite stops at
    // 6 and leaves the 0xE1 there intact.
    out_seek(1);
    out_rec("L", 0xABCD);
    EXPECT_EQ(out_filepos(), 6);
    out_seek(7);
    out_rec("b", 0xE0);
    EXPECT_EQ(written(), (Bytes{0xE2, 0x84, 0, 0, 0xAB, 0xCD, 0xE1, 0xE0}));
}

TEST(OutputNumberSize, MatchesTheEncoding)
{
    const uint32_t values[] = {0, 0x7F, 0x80, 0xFFFF, 0x10000, 0xFFFFFF, 0x1000000};
    const int sizes[] = {1, 1, 2, 3, 4, 4, 5};
    for (size_t i = 0; i < sizeof values / sizeof values[0]; i++)
        EXPECT_EQ(out_number_size(values[i]), sizes[i]) << values[i];
}

TEST(OutputDeath, ArgumentsThatDoNotMatchTheFormatAreFatal)
{
    // EXPECT_EXIT matches its text against the error stream only, so dup2 sends standard output
    // there too. The mismatch is found before anything is written, so no output needs to be open.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            out_rec("s", 5);
        },
        ::testing::ExitedWithCode(1), "Fatal error: internal error");
}

}  // namespace
