// Tests of macro lines, expansion, its limits and the built-in functions.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "driver.h"
#include "macro.h"

namespace {

// Goes through expand, not the record, so references inside the value are resolved too; an
// undefined macro and an empty one both give an empty string.
std::string value_of(const std::string &name) { return expand("$(" + name + ")"); }

TEST(Macros, DeferredExpansionAndAppend)
{
    macro_line("MA = 1");
    macro_line("MB = $(MA)");
    // MB holds the text $(MA), because a definition replaces only references to the macro being
    // defined. Changing MA afterwards therefore changes MB from 1 to 2.
    macro_line("MA = 2");
    EXPECT_EQ(value_of("MB"), "2");
    macro_line("MX = a");
    // The self-reference is replaced at once by the old value, a. Kept as text, it would meet its
    // own record in use on expansion and end in the loop error.
    macro_line("MX = $(MX) b");
    EXPECT_EQ(value_of("MX"), "a b");
    macro_line("MX += c");
    EXPECT_EQ(value_of("MX"), "a b c");
    macro_line("MNEW += first");   // append to an undefined macro
    EXPECT_EQ(value_of("MNEW"), "first");
    macro_line("MSELF = $(MSELF)");
    EXPECT_EQ(value_of("MSELF"), "");
    // MSELF had no value when it was defined from itself, so it became empty. Only the record
    // tells this defined, empty value from an undefined macro.
    EXPECT_TRUE(lookup_macro("MSELF")->value.has_value());
}

TEST(Macros, NamesAndForms)
{
    macro_line("CC = cl");
    macro_line("C = one");
    macro_line("Bn = x");
    macro_line("Ax = found");
    // Without brackets the name is one character, so $CC is the value of C, one, followed by a
    // plain C.
    EXPECT_EQ(expand("$(CC)|${CC}|$C|$CC"), "cl|cl|one|oneC");
    // The inner reference is resolved first: $(Bn) gives x, which makes the outer name Ax.
    EXPECT_EQ(expand("$(A$(Bn))"), "found");
    define_macro("$", "$"); // as the driver does
    // The pair $$ is a reference to the macro named $, so it depends on the definition above.
    EXPECT_EQ(expand("a$$b"), "a$b");
    macro_line("N$(Bn)M=7");       // the name is expanded too
    EXPECT_EQ(value_of("NxM"), "7");
    macro_line("SP  =   v  ");     // name ends at a blank, value loses leading blanks
    EXPECT_EQ(value_of("SP"), "v  ");
}

TEST(Macros, ProtectionAndEnvironment)
{
    // The environment is read when a record is created, so the variable must be set before the
    // name is first looked up.
    setenv("BODRIN_T_CC", "envcc", 1);
    EXPECT_EQ(value_of("BODRIN_T_CC"), "envcc");
    macro_line("BODRIN_T_CC = cl");
    EXPECT_EQ(value_of("BODRIN_T_CC"), "cl");
    macro_line("BODRIN_T_CC=x", true);   // a command-line argument
    // A plain line cannot replace a protected value and is ignored without an error, so x stays.
    macro_line("BODRIN_T_CC = later");
    EXPECT_EQ(value_of("BODRIN_T_CC"), "x");

    setenv("BODRIN_T_E", "fromenv", 1);
    // With this option the environment's value outranks a plain makefile line. The options are
    // global, so the flag is cleared before it can affect other tests.
    run.opt.e = true;
    macro_line("BODRIN_T_E = cl");
    run.opt.e = false;
    EXPECT_EQ(value_of("BODRIN_T_E"), "fromenv");
}

TEST(Macros, LevelsShadowAndRestore)
{
    macro_line("LV = outer");
    size_t mark = macro_push_level();
    EXPECT_EQ(value_of("LV"), "outer");
    macro_line("LV = inner");
    macro_line("LVNEW = n");
    EXPECT_EQ(value_of("LV"), "inner");
    macro_pop_level(mark);
    EXPECT_EQ(value_of("LV"), "outer");
    // The inner record is gone, so this lookup creates a new one, which has no value as long as
    // the environment has no LVNEW.
    EXPECT_FALSE(lookup_macro("LVNEW")->value.has_value());
}

TEST(Macros, ReferenceLengthAndNesting)
{
    std::string n96(96, 'L');
    define_macro(n96, "ok");
    EXPECT_EQ(expand("$(" + n96 + ")"), "ok");
    std::string n97(97, 'L');
    // EXPECT_EXIT runs its statement in a child process, so the fatal exit does not end the test
    // program. A name of 96 characters is the longest accepted; 97 is fatal.
    EXPECT_EXIT(expand("$(" + n97 + ")"), testing::ExitedWithCode(1),
                "^bodrin: Macro too long: " + n97 + "\n$");

    // NA expands to its own name, so each further level looks up NA again and the result is the
    // same at any permitted depth: $($(NA)) gives NA just as $(NA) does.
    define_macro("NA", "NA");
    auto nested = [](int levels) {
        std::string s;
        for (int i = 0; i < levels; ++i)
            s += "$(";
        s += "NA";
        return s + std::string(levels, ')');
    };
    EXPECT_EQ(expand(nested(32)), "NA");
    // the 33rd "$(" is refused; the message shows the 31 inner ones collected so far
    EXPECT_EXIT(expand(nested(33)), testing::ExitedWithCode(1),
                "^bodrin: Macro/function nesting too deep: (\\$\\(){31}\n$");
}

TEST(Macros, Errors)
{
    // The message is a regular expression, so literal dots and brackets are escaped. An unclosed
    // reference also reports the text already expanded before it, "x " in the second case. A
    // suffix without its leading dot, such as a51, counts as missing.
    struct Case {
        const char *text, *message;
    } cases[] = {
        {"abc$", "syntax error, incomplete macro\\.\n"},
        {"x $(A", "Improper macro\\.\nx \n"},
        {"$(foo bar)", "Unknown function: foo\n"},
        {"$(match a51 x.a51)", "match: first argument \\(suffix\\) is missing\n"},
        {"$(match )", "match: first argument \\(suffix\\) is missing\n"},
        {"$(separate )", "separate: first argument \\(separator\\) is missing\n"},
        {"$(exist )", "exist: first argument \\(file name\\) is missing\n"},
    };
    for (const Case &c : cases)
        EXPECT_EXIT(expand(c.text), testing::ExitedWithCode(1),
                    std::string("^bodrin: ") + c.message + "$")
            << c.text;
    std::string long_sep(82, ',');
    EXPECT_EXIT(expand("$(separate " + long_sep + " a b)"), testing::ExitedWithCode(1),
                "separate: first argument too long");
    EXPECT_EXIT(macro_line("=x"), testing::ExitedWithCode(1), "^bodrin: Badly formed macro\n$");
    EXPECT_EXIT(macro_line("+=x"), testing::ExitedWithCode(1), "^bodrin: Badly formed macro\n$");
    // The name is expanded before it is checked, so an undefined reference leaves it empty and
    // fails just like "=x".
    EXPECT_EXIT(macro_line("$(EMPTY_NAME_T) = x"), testing::ExitedWithCode(1),
                "^bodrin: Badly formed macro\n$");
}

TEST(Macros, LoopDetected)
{
    macro_line("LY = $(LZ)");
    macro_line("LZ = $(LY)");  // fine until used
    // Expansion goes from LY to LZ and back to LY, whose record is still in use, so LY is the name
    // reported.
    EXPECT_EXIT(expand("$(LY)"), testing::ExitedWithCode(1),
                "^bodrin: Loop detected while expanding LY\n$");
}

TEST(Functions, Results)
{
    char file[] = "/tmp/bodrin-exist.XXXXXX";
    // mkstemp writes the final name into the array and creates the file, which gives the exist
    // cases a path that is really there.
    int fd = mkstemp(file);
    ASSERT_GE(fd, 0);
    close(fd);
    // The suffix match is case-sensitive and includes the dot: .a51 itself is kept, while a51 and
    // a.A51 are dropped. A quoted separator may hold blanks and C escapes, so \101, octal for 65,
    // becomes A.
    struct Case {
        std::string text, result;
    } cases[] = {
        {"$(match .a51 a.a51 b.obj c.a51)", "a.a51 c.a51"},
        {"$(match .a51 a51 x.y.a51 .a51 a.A51)", "x.y.a51 .a51"},
        {"$(separate \"\\n\" a b)", "a\nb"},
        {"$(separate , a b c)", "a,b,c"},
        {"$(separate \"\\101\\t\\\\.\" x y)", "xA\t\\.y"},
        {"$(separate \"\\\" x y)", ""}, // the backslash escapes the quote: one word
        {"$(separate \", \" p q)", "p, q"},
        {"$(separate + )", ""},
        {"$(protect a b)", "\"a b\""},
        {"$(protect plain)", "plain"},
        {"$(protect a\\b)", "\"a\\\\b\""},
        {"$(protect x 'y' \"z\")", "\"x 'y' \\\"z\\\"\""},
        {"$(exist /nonexistent/nofile x)", ""},
        {"$(exist /nonexistent/nofile)", ""},
        {std::string("$(exist ") + file + " yes  it is)", "yes  it is"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(expand(c.text), c.result) << c.text;
    // The second argument is required only when the file exists; the missing file above gives an
    // empty result without one. The file must therefore stay on disk until this check is done.
    EXPECT_EXIT(expand(std::string("$(exist ") + file + " )"), testing::ExitedWithCode(1),
                "^bodrin: exist: second argument is missing\n$");
    unlink(file);
}

TEST(Functions, ArgumentsAreExpandedFirst)
{
    macro_line("SRCS = a.a51 b.c c.a51");
    EXPECT_EQ(expand("$(match .a51 $(SRCS))"), "a.a51 c.a51");
    // while defining, a function call is kept as it is for later
    macro_line("LATER = $(match .c $(SRCS))");
    // Reads the stored text directly, since value_of would run the function and hide whether the
    // call had been kept.
    EXPECT_EQ(*lookup_macro("LATER")->value, "$(match .c $(SRCS))");
    EXPECT_EQ(value_of("LATER"), "b.c");
}

} // namespace
