// section_test.cpp - the section table: pieces, address lookup, types and
// memory types, and the module section blocks of the debug part.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "generate.h"
#include "output.h"
#include "tests/scratch_output.h"
#include "section.h"

namespace {

outname record(uint16_t sect, uint16_t desc, uint32_t value = 0)
{
    outname r{};
    r.sect = sect;
    r.desc = desc;
    r.value = value;
    return r;
}

std::string printed_by(void (*f)(const outname &), const outname &r)
{
    ::testing::internal::CaptureStdout();
    f(r);
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
}

class SectionTest : public ::testing::Test {
protected:
    void SetUp() override { sec_reset(); }
};

struct IndexCase {
    int code;
    uint32_t address;
    int index;
};

TEST_F(SectionTest, AddressesFindTheirPieces)
{
    // Code 2: touching pieces; the end of one belongs to the next.
    sec_define(2, 7, 0, 0x0000, 0x0100);
    sec_define(2, 8, 0, 0x0100, 0x0180);
    // Code 3: ascending with a gap.
    sec_define(3, 7, 0, 0x0000, 0x0100);
    sec_define(3, 8, 0, 0x8000, 0x802C);
    sec_define(3, 9, 0, 0x9000, 0x9010);
    // Code 4: overlapping and descending; the first piece that covers the address wins.
    sec_define(4, 1, 0, 0x0000, 0x0100);
    sec_define(4, 2, 0, 0x0080, 0x0200);
    sec_define(4, 3, 0, 0x0000, 0x0040);
    const IndexCase cases[] = {
        {2, 0x0000, 7}, {2, 0x00FF, 7}, {2, 0x0100, 8}, {2, 0x017F, 8},
        {2, 0x0180, 8},   // covered by no piece: the last piece answers
        {2, 0x9000, 8},
        {3, 0x4000, 9},   // in the gap
        {3, 0x8010, 8}, {3, 0x9000, 9},
        {4, 0x0020, 1}, {4, 0x0090, 1}, {4, 0x0150, 2}, {4, 0x0300, 3},
    };
    for (const IndexCase &c : cases)
        EXPECT_EQ(sec_index(c.code, c.address), c.index) << c.code << " " << std::hex << c.address;
}

TEST_F(SectionTest, UndefinedCodesAnswerZero)
{
    sec_define(3, 7, 0x40, 0x40, 0x50);
    for (int code : {-1, 0, 1, 2, 4, 5000, 70000}) {
        EXPECT_EQ(sec_index(code, 0x40), 0) << code;
        EXPECT_EQ(sec_type(code), 0) << code;
        EXPECT_EQ(sec_mvalue(code), 0) << code;
        EXPECT_EQ(sec_base(code), 0u) << code;
    }
    EXPECT_EQ(sec_type(3), SEC_TYPE_CODE);
    EXPECT_EQ(sec_mvalue(3), 1);
    EXPECT_EQ(sec_base(3), 0x40u);
}

TEST_F(SectionTest, SectionSymbolSetsTheTypeUnlessAModuleFixedIt)
{
    sec_define(2, 7, 0, 0, 0x10);
    sec_define(3, 8, 0, 0, 0x10);
    sec_setsectype(record(2, 0x7800));
    sec_setsectype(record(3, 0x7900));
    EXPECT_EQ(sec_type(2), SEC_TYPE_CODE);
    EXPECT_EQ(sec_type(3), SEC_TYPE_DATA);
    // A section symbol does not fix the type: a later one may change it.
    sec_setsectype(record(2, 0x0000));
    EXPECT_EQ(sec_type(2), SEC_TYPE_DATA);
    // After a kind-0x5C record the section symbol leaves the type alone.
    sec_settype(record(3, SEC_TYPE_CODE));
    sec_setsectype(record(3, 0x0000));
    EXPECT_EQ(sec_type(3), SEC_TYPE_CODE);
}

TEST_F(SectionTest, TypeAndMemoryTypeMismatchWarnOnceTheSecondWins)
{
    sec_define(2, 7, 0, 0, 0x10);
    EXPECT_EQ(printed_by(sec_settype, record(2, 2)), "");
    EXPECT_EQ(printed_by(sec_settype, record(2, 2)), "");
    EXPECT_EQ(printed_by(sec_settype, record(2, 1)), "Warning: section type mismatch for section #2\n");
    EXPECT_EQ(sec_type(2), 1);

    EXPECT_EQ(printed_by(sec_setmvalue, record(2, 3)), "");
    EXPECT_EQ(printed_by(sec_setmvalue, record(2, 5)), "Warning: M-value mismatch for section #2\n");
    EXPECT_EQ(sec_mvalue(2), 5);
}

TEST_F(SectionTest, RecordsForUndefinedSectionsAreFatal)
{
    sec_define(2, 7, 0, 0, 0x10);
    const struct {
        void (*f)(const outname &);
        const char *message;
    } cases[] = {
        {sec_setsectype, "Fatal error: invalid section number in sec_setsectype\\(\\)"},
        {sec_settype, "Fatal error: invalid section number in sec_settype\\(\\)"},
        {sec_setmvalue, "Fatal error: invalid section number in sec_setmvalue\\(\\)"},
    };
    for (const auto &c : cases) {
        EXPECT_EXIT(
            {
                dup2(2, 1);
                c.f(record(3, 1));
            },
            ::testing::ExitedWithCode(1), c.message);
    }
}

TEST(SectionMemorySpace, EachMemoryTypeHasItsAddressSpace)
{
    // DATA 0 -> 4, CODE 1 -> 1, XDATA 2 -> 2, IDATA 3 -> 3, BDATA 4 -> 5, BIT 5 -> 6.
    const int want[] = {4, 1, 2, 3, 5, 6};
    for (int m = 0; m <= 5; m++)
        EXPECT_EQ(sec_memory_space(m), want[m]) << m;
    // Other memory types have no space of their own: DATA, as before any was known.
    for (int m : {-1, 6, 0x7FFF, -32768})
        EXPECT_EQ(sec_memory_space(m), 4) << m;
}

TEST_F(SectionTest, CodesBeyondFiveThousandHaveTheirPieces)
{
    sec_define(5000, 7, 0, 0, 0x10);
    sec_define(65535, 8, 0x100, 0x100, 0x110);
    EXPECT_EQ(sec_index(5000, 0x8), 7);
    EXPECT_EQ(sec_index(65535, 0x108), 8);
    EXPECT_EQ(sec_base(65535), 0x100u);
    EXPECT_EQ(sec_index(30000, 0x108), 0);
}

// ---- module sections (kinds 0x5C and 0x5D in the debug part) ---------------

using Bytes = std::vector<uint8_t>;

class ModuleSectionTest : public SectionTest {
protected:
    ScratchOutput scratch;

    void SetUp() override
    {
        SectionTest::SetUp();
        ASSERT_TRUE(scratch.open());
        gen_reset();
        // A CODE section in two pieces, indices 7 and 8.
        sec_define(2, 7, 0, 0x0000, 0x0100);
        sec_define(2, 8, 0, 0x8000, 0x802C);
        // A data section in one piece, index 9.
        sec_define(3, 9, 0x20, 0x20, 0x80);
    }
    Bytes written() { return scratch.bytes(); }
};

TEST_F(ModuleSectionTest, EndInTheFirstPieceWritesOneBlockFromTheBegin)
{
    sec_begin(record(2, 1, 0x0010));
    sec_end(record(2, 1, 0x0100));
    // BB11: F8 0B, size, empty name, type 1, index 7, start 0x10; BE F9 with the size 0xF0.
    EXPECT_EQ(written(), (Bytes{0xF8, 0x0B, 0x84, 0, 0, 0, 0x0E, 0x00, 0x01, 0x07, 0x10, 0xF9,
                                0x81, 0xF0}));
}

TEST_F(ModuleSectionTest, EndInALaterPieceStartsAtThatPiece)
{
    sec_begin(record(2, 1, 0x0010));
    sec_end(record(2, 1, 0x802C));
    EXPECT_EQ(written(), (Bytes{0xF8, 0x0B, 0x84, 0, 0, 0, 0x0F, 0x00, 0x01, 0x08, 0x82, 0x80,
                                0x00, 0xF9, 0x2C}));
}

TEST_F(ModuleSectionTest, OnePieceMeasuresFromTheBeginWithTheSectionsType)
{
    // The block carries the section's type (still the initial 1), not the record's desc.
    sec_begin(record(3, 2, 0x0020));
    sec_end(record(3, 2, 0x0050));
    EXPECT_EQ(written(), (Bytes{0xF8, 0x0B, 0x84, 0, 0, 0, 0x0D, 0x00, 0x01, 0x09, 0x20, 0xF9,
                                0x30}));
}

TEST_F(ModuleSectionTest, NothingIsWrittenForAnEmptyPartOrAnUnknownSection)
{
    sec_begin(record(3, 2, 0x0040));
    sec_end(record(3, 2, 0x0040));
    sec_end(record(11, 2, 0x0040));
    EXPECT_EQ(written(), Bytes{});
}

}  // namespace
