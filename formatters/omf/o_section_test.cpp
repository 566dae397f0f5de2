// o_section_test.cpp - memory types of the sections.
#include <gtest/gtest.h>

#include "o_section.h"

// Checks each memory type from 0 to 5 against its usage type, then two values beyond the table.
TEST(MemoryTypes, MapToUsageTypesAndOutOfTableIsMinusOne)
{
    const int expected[] = {2, 0, 1, 3, 2, 4};
    for (uint32_t m = 0; m < 6; ++m)
        EXPECT_EQ(sec_memtype(m), expected[m]) << m;
    EXPECT_EQ(sec_memtype(6), -1);
    EXPECT_EQ(sec_memtype(0xFFFF), -1);
}
