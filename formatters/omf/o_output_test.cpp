// o_output_test.cpp - the record checksum.
#include <gtest/gtest.h>

#include "o_output.h"

TEST(Checksum, MakesTheRecordSumZero)
{
    const uint8_t header[] = {0x02, 0x08, 0x00, 0x04, 'P', 'R', 'O', 'G', 0xFF, 0x00};
    // 02+08+00+04 = 0E; +50 'P' = 5E; +52 'R' = B0; +4F 'O' = FF; +47 'G' = 146; +FF = 245:
    // the low byte 45 needs BB to reach 0 modulo 256
    EXPECT_EQ(out_checksum(header, sizeof header), 0xBB);
    EXPECT_EQ(out_checksum(header, 0), 0x00);
}
