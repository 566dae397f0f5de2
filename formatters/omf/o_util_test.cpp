// o_util_test.cpp - brisal's name helpers.
#include <gtest/gtest.h>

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
