// macro_test.cpp - call patterns and LOCAL lists as DEFINE stores them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grammar.h"
#include "macro.h"
#include "scanner.h"
#include "storage.h"
#include "symbols.h"

namespace {

// The lists are in pattern order, since both kinds of node are appended at the tail. A parameter
// has one delimiter before it and one after it, so a row with two parameters expects three
// delimiters.
struct PatternCase {
    const char *pattern;                 // as the grammar hands it over (with its appended blank)
    const char *name;
    std::vector<std::string> parameters;
    std::vector<std::pair<std::string, int>> delimiters;   // text and kind
};

class MacroPatterns : public ::testing::Test {
protected:
    // The symbol table and the pool are set up once for the suite, so a macro defined by one test
    // is still known to the tests that run after it.
    static void SetUpTestSuite()
    {
        install_keywords();
        pool_init();
    }
    // macro_reset drops unfinished patterns and unowned body lines, but not finished macros. The
    // metacharacter must be set because read_delimiter compares against it to recognise the %( and
    // %digit forms.
    void SetUp() override
    {
        gram.error_reported = false;
        scan.metachar = '%';
        macro_reset();
    }
};

// Runs the steps in the order a DEFINE needs: the locals go to the newest pending pattern, and
// define_macro finds that pattern by the very pointer read_define_pattern returned.
Definition *define(const char *pattern, const char *locals = nullptr)
{
    const char *name = read_define_pattern(pattern);
    if (locals)
        read_local_names(locals);
    return define_macro(name, nullptr);
}

std::vector<std::string> parameters_of(const Definition *d)
{
    std::vector<std::string> names;
    for (ParameterNode *p = d->parameters; p; p = p->next)
        names.push_back(p->name);
    return names;
}

std::vector<std::pair<std::string, int>> delimiters_of(const Definition *d)
{
    std::vector<std::pair<std::string, int>> list;
    for (DelimiterNode *p = d->delimiters; p; p = p->next)
        list.emplace_back(p->text, p->kind);
    return list;
}

TEST_F(MacroPatterns, DelimiterKindsAndParameters)
{
    // In "MAC " nothing follows the name, so no delimiter is stored. In "MAC A B " each blank is
    // stored as "", because add_delimiter strips leading spaces. In "MAC%2a,X%1) " the digit 2
    // takes "a," whole, X is the parameter and %1 takes ")"; the last blank is then skipped and
    // adds nothing.
    const PatternCase cases[] = {
        {"MAC ", "MAC", {}, {}},
        {"MAC(A,B) ", "MAC", {"A", "B"}, {{"(", 3}, {",", 3}, {")", 3}}},
        {"MAC A B ", "MAC", {"A", "B"}, {{"", 1}, {"", 1}, {"", 1}}},
        {"MAC A @TO B ", "MAC", {"A", "B"}, {{"", 1}, {"TO", 2}, {"", 1}}},
        {"MAC%(<<)A ", "MAC", {"A"}, {{"<<", 3}, {"", 1}}},
        {"MAC%2a,X%1) ", "MAC", {"X"}, {{"a,", 3}, {")", 3}}},
        {"mac(lower) ", "MAC", {"LOWER"}, {{"(", 3}, {")", 3}}},
        {"M[A]B ", "M", {"A", "B"}, {{"[", 3}, {"]", 3}, {"", 1}}},
    };
    for (const PatternCase &c : cases) {
        SCOPED_TRACE(c.pattern);
        // read_identifier returns nullptr at once while this flag is set, so one failing row would
        // spoil the rows after it.
        gram.error_reported = false;
        Definition *d = define(c.pattern);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->name, c.name);
        EXPECT_EQ(parameters_of(d), c.parameters);
        EXPECT_EQ(delimiters_of(d), c.delimiters);
    }
}

TEST_F(MacroPatterns, LocalsAreKeptNewestFirst)
{
    Definition *d = define("LOC ", "L1 L2 L3");
    ASSERT_NE(d, nullptr);
    std::vector<std::string> names;
    for (LocalNode *l = d->locals; l; l = l->next)
        names.push_back(l->name);
    EXPECT_EQ(names, (std::vector<std::string>{"L3", "L2", "L1"}));
}

TEST_F(MacroPatterns, BadNamesMakeNoMacro)
{
    const struct {
        const char *pattern;
        const char *locals;
    } cases[] = {
        {"1MAC ", nullptr},        // no identifier where the name belongs
        {"MAC(,B) ", nullptr},     // no identifier after the first delimiter
        {"BAD ", "A,B"},           // names of a LOCAL list are separated by white space only
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pattern);
        gram.error_reported = false;
        EXPECT_EQ(define(c.pattern, c.locals), nullptr);
        EXPECT_TRUE(gram.error_reported);
    }
    gram.error_reported = false;
    // The pattern of BAD was sound, yet the error in its LOCAL list keeps define_macro from
    // reaching the symbol table.
    EXPECT_EQ(find_definition("BAD"), nullptr);
}

TEST_F(MacroPatterns, RedefinitionRefillsTheRecord)
{
    Definition *first = define("TWICE(A) ");
    ASSERT_NE(first, nullptr);
    Definition *second = define("TWICE X Y ");
    // No expansion is active, so record_for_name empties the old record and hands it back;
    // pointers to it stay valid while its lists change.
    EXPECT_EQ(second, first);
    EXPECT_EQ(parameters_of(second), (std::vector<std::string>{"X", "Y"}));
    EXPECT_EQ(find_definition("twice"), first);
}

TEST_F(MacroPatterns, ActiveMacroAndFixedKeywordsAreNotRedefined)
{
    Definition *d = define("BUSY ");
    ASSERT_NE(d, nullptr);
    // Puts the macro in the state of a running call, in which its record must not be emptied.
    d->symbol->value = MACRO_ACTIVE;
    d->active_expansions = 1;
    EXPECT_EQ(define("BUSY(A) "), nullptr);
    EXPECT_EQ(d->parameters, nullptr);
    // The symbol outlives this test, so the idle state is put back.
    d->symbol->value = 0;
    d->active_expansions = 0;

    // IF may not be hidden by a user name; EQ may.
    EXPECT_EQ(define("IF "), nullptr);
    EXPECT_EQ(lookup_symbol("IF")->token, 290);
    EXPECT_NE(define("EQ "), nullptr);
    EXPECT_EQ(lookup_symbol("EQ")->token, 302);
}

// The unstarred DEFINE runs calls while its body is read, so a DEFINE can happen between
// another DEFINE's pattern and its end; each keeps its own parameters.
TEST_F(MacroPatterns, DefineInsideADefineKeepsItsOwnPattern)
{
    const char *outer = read_define_pattern("OUTER(P) ");
    // The inner pattern lies above the outer one on the pending stack, and taking it cuts the
    // stack back to the outer entry, which still holds P.
    Definition *inner = define("INNER X ");
    Definition *d = define_macro(outer, nullptr);
    ASSERT_NE(inner, nullptr);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(parameters_of(inner), (std::vector<std::string>{"X"}));
    EXPECT_EQ(parameters_of(d), (std::vector<std::string>{"P"}));
}

} // namespace
