// reg_test.cpp - the register table and the local-to-register map.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "reg.h"

namespace {

// Checks the register table through the indices that lookups return and the exact warnings printed
// to stdout. The table is one global object, so the fixture selects the 8051 list again before
// each of its tests, which also drops earlier numbers and mappings. The per-target test at the end
// works without the fixture and selects a target for each case.
class RegTest : public ::testing::Test {
protected:
    void SetUp() override { reg_settarget(1); }   // 8051

    // Runs `f` and returns what it printed.
    template <typename F>
    std::string printed(F f)
    {
        ::testing::internal::CaptureStdout();
        f();
        std::fflush(stdout);
        return ::testing::internal::GetCapturedStdout();
    }
};

TEST_F(RegTest, DeclaredRegisterMapsALocal)
{
    // The empty output shows that both the name and the number were found, since either failure
    // would print a warning.
    EXPECT_EQ(printed([] {
                  reg_addreg(7, "r7");
                  reg_mapltr(-4, 7);
              }),
              "");
    EXPECT_EQ(reg_lookup(-4), 7);
    EXPECT_EQ(reg_lookup(-2), -1);
}

TEST_F(RegTest, UnknownRegisterNameWarnsAndChangesNothing)
{
    EXPECT_EQ(printed([] { reg_addreg(5, "acc"); }), "Warning: unknown register name: acc\n");
    // No entry got number 5.
    EXPECT_EQ(printed([] { reg_mapltr(-4, 5); }), "Warning: cannot map local to register #5\n");
    EXPECT_EQ(reg_lookup(-4), -1);
}

TEST_F(RegTest, SecondMappingOfAnOffsetWarnsAndTheFirstStays)
{
    reg_addreg(7, "r7");
    reg_addreg(6, "r6");
    reg_mapltr(-4, 7);
    // The key is already present, so the second call warns and returns before it writes index 6.
    EXPECT_EQ(printed([] { reg_mapltr(-4, 6); }),
              "Warning: local #-4 mapped to more than one register\n");
    EXPECT_EQ(reg_lookup(-4), 7);
}

TEST_F(RegTest, RegisterNumberZeroIsTheFirstListedRegisterUntilDeclared)
{
    reg_mapltr(-6, 0);
    EXPECT_EQ(reg_lookup(-6), 0);
    // Without this the second mapping would count as a duplicate, and the last check would pass on
    // the old entry.
    reg_proreset();
    reg_addreg(0, "r2");   // every entry still has number 0: r0 comes first
    reg_mapltr(-6, 0);
    EXPECT_EQ(reg_lookup(-6), 0);
}

TEST_F(RegTest, UnlistedEntriesStopTheSearch)
{
    // "b" is the 11th entry (index 10); the entries after it have number -1.
    reg_addreg(0x41, "b");
    // Number 0x41 and index 10 differ, so the check tells a stored index from a stored number.
    reg_mapltr(-8, 0x41);
    EXPECT_EQ(reg_lookup(-8), 10);
    // The search stops at the first -1 before comparing it, so asking for -1 cannot match an
    // unlisted entry.
    EXPECT_EQ(printed([] { reg_mapltr(-9, -1); }), "Warning: cannot map local to register #-1\n");
}

TEST_F(RegTest, OffsetZeroIsStoredButNeverFound)
{
    reg_addreg(7, "r7");
    EXPECT_EQ(printed([] { reg_mapltr(0, 7); }), "");
    // The mapping wrote index 7 into slot 0 but left its key at 0, so the lookup stops there.
    EXPECT_EQ(reg_lookup(0), -1);
}

TEST_F(RegTest, CollidingOffsetsProbeOnAndWrapAround)
{
    for (int r = 1; r <= 4; r++)
        reg_addreg(r, ("r" + std::to_string(r)).c_str());
    // 1, 38 and 75 share slot 1; 36 and 73 share slot 36, the last one, so 73 wraps to slot 0.
    reg_mapltr(1, 1);
    // Slot 1 is taken, so 38 goes to slot 2 and 75 then to slot 3.
    reg_mapltr(38, 2);
    reg_mapltr(75, 3);
    reg_mapltr(36, 4);
    reg_mapltr(73, 1);
    EXPECT_EQ(reg_lookup(1), 1);
    EXPECT_EQ(reg_lookup(38), 2);
    EXPECT_EQ(reg_lookup(75), 3);
    EXPECT_EQ(reg_lookup(36), 4);
    EXPECT_EQ(reg_lookup(73), 1);
    // 112 = 3 * 37 + 1; slots 1 to 3 hold other keys and slot 4 is empty.
    EXPECT_EQ(reg_lookup(112), -1);   // slot 1 as well: probes past the three, finds an empty slot
}

TEST_F(RegTest, NegativeOffsetsHashAsUnsigned)
{
    // -2 is 4294967294 = 37 * 116080197 + 5, so it shares slot 5 with the offset 5.
    reg_addreg(1, "r1");
    reg_addreg(2, "r2");
    reg_mapltr(5, 1);
    reg_mapltr(-2, 2);
    EXPECT_EQ(reg_lookup(-2), 2);
    EXPECT_EQ(reg_lookup(5), 1);
    // Reading the keys directly shows the placement: 5 came first and kept its home slot, -2 moved
    // on to the next.
    EXPECT_EQ(reg_state.keys[5], 5);
    EXPECT_EQ(reg_state.keys[6], -2);
}

TEST_F(RegTest, MappingsEndWithTheProcedureNumbersWithTheModule)
{
    reg_addreg(7, "r7");
    reg_mapltr(-4, 7);
    reg_proreset();
    EXPECT_EQ(reg_lookup(-4), -1);
    // This puts r7 back to number 0, so the same mapping that worked above no longer finds a 7.
    reg_modreset();
    EXPECT_EQ(printed([] { reg_mapltr(-4, 7); }), "Warning: cannot map local to register #7\n");
}

TEST_F(RegTest, ThirtyEighthMappingIsFatal)
{
    reg_addreg(7, "r7");
    // Offsets -1 to -37 are distinct and not 0, so they fill every slot; sharing one register is
    // allowed.
    for (int i = 1; i <= 37; i++)
        reg_mapltr(-i, 7);
    for (int i = 1; i <= 37; i++)
        ASSERT_EQ(reg_lookup(-i), 7) << i;
    // The exit runs in a child process and the pattern is matched against stderr, so dup2 points
    // stdout there too.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            reg_mapltr(-38, 7);
        },
        ::testing::ExitedWithCode(1), "Fatal error: register hash table full");
}

struct TargetCase {
    int target;
    const char *name;
    int index;   // -1: not a register of the target
};

TEST(RegTargets, NamesAndIndicesPerTarget)
{
    // Targets 2 and 5 have no name list, so even "r0" is unknown; the empty name gives the first
    // placeholder, index 0 for target 4 and 8 for target 1.
    const TargetCase cases[] = {
        {1, "r0", 0},   {1, "b", 10},   {1, "r8", -1},   {3, "d0", 0},   {3, "a7", 15},
        {4, "b", 3},    {4, "af2", 18}, {4, "r", 27},    {4, "", 0},     {6, "r15", 15},
        {6, "r16", -1}, {2, "r0", -1},  {5, "r0", -1},   {1, "", 8},
    };
    for (const TargetCase &c : cases) {
        reg_settarget(c.target);
        ::testing::internal::CaptureStdout();
        reg_addreg(0x33, c.name);
        // For an unknown name no entry received 0x33, so nothing is stored and the lookup gives
        // the expected -1.
        reg_mapltr(-10, 0x33);
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(reg_lookup(-10), c.index) << c.target << " " << c.name << " " << out;
    }
}

}  // namespace
