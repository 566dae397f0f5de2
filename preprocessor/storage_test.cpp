// storage_test.cpp - the storage pool: block growth, alignment, mark and release.
#include <gtest/gtest.h>

#include "input.h"
#include "stacks.h"
#include "storage.h"

namespace {

class PoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static char name_a[] = "a.a51";
        // back to a fresh pool: release everything down to block 0
        while (pool.block_index > 0) {
            free_storage(pool.blocks[pool.block_index]);
            pool.block_index--;
        }
        if (!pool.blocks[0])
            pool_init();
        pool.block = pool.blocks[0];
        pool.used = 0;
        pool.mark_top = 0;
        pool.mark_file = nullptr;
        cs.current_expansion = nullptr;
        in.current_file_name = name_a;
    }
};

TEST_F(PoolTest, FirstAllocationIsTheStartOfBlockZero)
{
    EXPECT_EQ(pool_alloc(10), pool.blocks[0]);
}

TEST_F(PoolTest, OneByteOfEachBlockStaysUnused)
{
    EXPECT_EQ(pool_alloc(999), pool.blocks[0]);
    EXPECT_EQ(pool.block_index, 0);
    pool.used = 0;
    char *p = static_cast<char *>(pool_alloc(1000));
    EXPECT_EQ(pool.block_index, 1);
    EXPECT_EQ(p, pool.blocks[1]);
    EXPECT_GE(pool.block_size[1], 2000u);
}

TEST_F(PoolTest, OddSizesAreFollowedByAnEvenOffset)
{
    char *a = static_cast<char *>(pool_alloc(3));
    char *b = static_cast<char *>(pool_alloc(5));
    char *c = static_cast<char *>(pool_alloc(1));
    EXPECT_EQ(b - a, 4);
    EXPECT_EQ(c - b, 6);
}

TEST_F(PoolTest, ReleaseAfterMarkHandsOutTheSameAddressesAgain)
{
    pool_alloc(100);
    pool_mark();
    char *first = static_cast<char *>(pool_alloc(50));
    pool_alloc(5000);   // opens further blocks
    EXPECT_GT(pool.block_index, 0);
    pool_release();
    EXPECT_EQ(pool.block_index, 0);
    EXPECT_EQ(pool_alloc(50), first);
}

TEST_F(PoolTest, ReleaseIsRefusedInAnotherFile)
{
    static char name_b[] = "b.inc";
    pool_mark();
    pool_alloc(100);
    size_t used = pool.used;
    in.current_file_name = name_b;
    pool_release();
    EXPECT_EQ(pool.used, used);
}

// An include call marks in the includer and ends in the include file, where the release is
// refused; the includer's next call undoes that mark, not the include file's latest one.
TEST_F(PoolTest, TheIncludersNextReleaseUndoesTheIncludeCallsMark)
{
    static char name_b[] = "b.inc";
    const char *name_a = in.current_file_name;
    for (int round = 0; round < 3; ++round) {
        pool_release();
        pool_mark();                   // the include call, in a.a51
        in.current_file_name = name_b;
        pool_release();                // its end, in b.inc: refused
        pool_release();                // a call in b.inc: refused as well
        pool_mark();
        pool_alloc(3000);
        pool_release();                // its end
        EXPECT_EQ(pool.block_index, 0);
        in.current_file_name = name_a;
    }
    pool_release();
    EXPECT_EQ(pool.mark_top, 0);
}

// Calls read from a macro's text release what they took as well (a body that calls itself at
// its end would otherwise fill the pool call after call).
TEST_F(PoolTest, ReleaseDuringAnExpansionGivesBackTheStorage)
{
    size_t used = 0;
    cs.current_expansion = reinterpret_cast<Definition *>(&used);
    pool_mark();
    used = pool.used;
    pool_alloc(5000);
    pool_release();
    EXPECT_EQ(pool.block_index, 0);
    EXPECT_EQ(pool.used, used);
    cs.current_expansion = nullptr;
}

TEST_F(PoolTest, ReleaseWithAnEmptyMarkStackGoesBackToBlockZero)
{
    pool_mark();
    pool.mark_top = 0;   // the mark is known but its pair is gone
    pool_alloc(3000);
    pool_release();
    EXPECT_EQ(pool.block_index, 0);
    EXPECT_EQ(pool.used, 0u);
}

TEST_F(PoolTest, AnOversizedRequestGetsABlockLargeEnough)
{
    char *p = static_cast<char *>(pool_alloc(50000));
    ASSERT_NE(p, nullptr);
    EXPECT_GE(pool.block_size[pool.block_index], 50001u);
    p[49999] = 'x';   // within the block (checked under the sanitizers)
}

} // namespace
