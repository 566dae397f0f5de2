// environ_test.cpp - the environment: target settings, language settings and
// unit conversion.
#include <gtest/gtest.h>

#include "environ.h"
#include "reg.h"

namespace {

// Resets the whole environment before setting the target, because env_settarget returns at once
// when a target is already set. Without the reset, each later case would run with the first case's
// target.
void fresh_target(int code)
{
    env_state = EnvState{};
    env_settarget(code);
}

struct LanguageCase {
    int target;
    int language;
    int toolcode;
    int no_hll;
};

TEST(Environ, LanguageSetsToolCodeAndHighLevelFlag)
{
    // Target 9 is not in the target table: it gets the "unknown" row's settings but keeps its
    // code, so it counts as a non-8051 target here. Language 5 has no tool code, yet it still
    // raises the flag on target 4.
    const LanguageCase cases[] = {
        {1, 0, 0, 0},   {1, 1, 408, 0}, {1, 2, 0, 0}, {1, 3, 407, 0},   // 8051 keeps everything
        {3, 0, 0, 0},   {3, 1, 408, 0}, {3, 2, 0, 0}, {3, 3, 407, 1},   // others drop language 3
        {4, 5, 0, 1},   {6, 3, 407, 1}, {9, 1, 408, 0},
    };
    for (const LanguageCase &c : cases) {
        fresh_target(c.target);
        // The flag is computed from the target at the moment of this call, so the target has to be
        // in place first.
        env_setlanguage(c.language);
        EXPECT_EQ(env_state.language, c.language);
        EXPECT_EQ(env_state.toolcode, c.toolcode) << c.target << "/" << c.language;
        EXPECT_EQ(env_state.no_hll, c.no_hll) << c.target << "/" << c.language;
    }
}

TEST(Environ, TypeCodeIsSetOnceALanguageWasSet)
{
    fresh_target(1);
    env_init();
    EXPECT_EQ(env_state.typecode, 0);
    env_setlanguage(2);
    EXPECT_EQ(env_state.typecode, 1);
    env_setlanguage(0);
    EXPECT_EQ(env_state.typecode, 1);
    EXPECT_EQ(env_state.toolcode, 0);
}

TEST(Environ, FirstTargetWins)
{
    fresh_target(3);
    env_settarget(1);
    EXPECT_EQ(env_state.target, 3);
    EXPECT_EQ(env_state.targetname, "68000");
    EXPECT_EQ(env_state.pointersize, 4);
    // The register table is the 68000's: "d0" is a register, "r0" is not.
    reg_addreg(9, "d0");
    ::testing::internal::CaptureStdout();
    reg_addreg(9, "r0");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Warning: unknown register name: r0\n");
}

TEST(Environ, PointerSizeByteOrderAndHost)
{
    fresh_target(1);
    env_setpointersize(32);
    EXPECT_EQ(env_state.pointersize, 4);
    // The division truncates: 15 / 8 gives 1.
    env_setpointersize(15);
    EXPECT_EQ(env_state.pointersize, 1);
    // Bits 0 and 1 alone decide; 4 and 8 leave both clear and select 'L'.
    for (int bits : {1, 2, 3, 7})
        EXPECT_EQ((env_setbyteorder(bits), env_state.byteorder), 'M') << bits;
    for (int bits : {0, 4, 8})
        EXPECT_EQ((env_setbyteorder(bits), env_state.byteorder), 'L') << bits;
    EXPECT_EQ(env_to_mau(0x1234), 0x1234);

    ma_options.hostcode = -1;
    env_init();
    EXPECT_EQ(env_state.host, 2);
    // Zero is a real host code; just negative values fall back to 2.
    ma_options.hostcode = 0;
    env_init();
    EXPECT_EQ(env_state.host, 0);
    // ma_options is global and fresh_target does not reset it, so the default is put back for
    // later tests.
    ma_options.hostcode = -1;
}

}  // namespace
