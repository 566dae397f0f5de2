// unit_tests.cpp - brisal's name helpers and checksum.
#include <gtest/gtest.h>

#include "o_output.h"
#include "o_section.h"
#include "o_util.h"

TEST(Basename, TakesTheLastSeparatorOfTheFirstKindFound)
{
    struct Case {
        const char *path, *name;
    } cases[] = {
        {"C:\\WORK\\prog.abs", "PROG"},
        {"a/b\\c.x", "B\\C"},          // "/" is looked for before "\"
        {"dir]file.obj", "FILE"},      // "]" before "\" and ":"
        {"x\\y]z.q", "Z"},
        {"A:prog.out", "PROG"},
        {"prog", "PROG"},
        {"my.prog.out", "MY.PROG"},    // only the last "." cuts
        {"dir.d/name", "NAME"},        // a "." before the separator does not cut
        {"/tmp/.abs", ""},
        {"mixed_Case9.a51", "MIXED_CASE9"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ut_basename(c.path), c.name) << c.path;
}

TEST(Toupper, ChangesOnlyAsciiLowerCase)
{
    std::string s = "abz{`AZ09_\xe4";
    ut_toupper(s);
    EXPECT_EQ(s, "ABZ{`AZ09_\xe4");
}

TEST(Checksum, MakesTheRecordSumZero)
{
    const uint8_t header[] = {0x02, 0x08, 0x00, 0x04, 'P', 'R', 'O', 'G', 0xFF, 0x00};
    // 02+08+00+04 = 0E; +50 'P' = 5E; +52 'R' = B0; +4F 'O' = FF; +47 'G' = 146; +FF = 245:
    // the low byte 45 needs BB to reach 0 modulo 256
    EXPECT_EQ(out_checksum(header, sizeof header), 0xBB);
    EXPECT_EQ(out_checksum(header, 0), 0x00);
}

TEST(MemoryTypes, MapToUsageTypesAndOutOfTableIsMinusOne)
{
    const int expected[] = {2, 0, 1, 3, 2, 4};
    for (uint32_t m = 0; m < 6; ++m)
        EXPECT_EQ(sec_memtype(m), expected[m]) << m;
    EXPECT_EQ(sec_memtype(6), -1);
    EXPECT_EQ(sec_memtype(0xFFFF), -1);
}
