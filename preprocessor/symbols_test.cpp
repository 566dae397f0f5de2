// symbols_test.cpp - names, keywords and the SET column of the redefinition rules.
#include <gtest/gtest.h>

#include <string>

#include "diag.h"
#include "grammar.h"
#include "scanner.h"
#include "storage.h"
#include "symbols.h"
#include "tokens.h"

namespace {

// The tests share one global symbol table. Nothing is ever removed from it, so an entry made by
// one test stays for the later ones: once THEN or MAC1 has been assigned, a new test should pick
// another name. Only the two flags in SetUp are reset each time.
class SymbolTable : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        install_keywords();
        pool_init();
    }
    void SetUp() override
    {
        scan.keyword_anywhere = false;
        gram.error_reported = false;
    }
};

TEST_F(SymbolTable, NamesAreCaseInsensitive)
{
    Symbol *a = lookup_symbol("eval");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->token, T_EVAL);
    EXPECT_EQ(lookup_symbol("Eval"), a);
    EXPECT_EQ(lookup_symbol("EVAL"), a);
    EXPECT_EQ(a->argument_delimiter, ')');
}

// The cut falls after 26 letters plus ABCDE, which makes 31. The second name is exactly 31 long
// once its two leading blanks are skipped, so it must not raise the count again. The count is
// compared with its earlier value because it runs on across tests.
TEST_F(SymbolTable, LongNamesAreCutToThirtyOneCharactersWithError317)
{
    int before = diag.error_count;
    normalize_name("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN");   // 40 characters
    EXPECT_STREQ(sym.name_buffer, "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDE");
    EXPECT_EQ(diag.error_count, before + 1);
    normalize_name("  abcdefghijklmnopqrstuvwxyzABCDE");            // 31 after the blanks
    EXPECT_STREQ(sym.name_buffer, "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDE");
    EXPECT_EQ(diag.error_count, before + 1);
}

TEST_F(SymbolTable, CheckIdentifier)
{
    struct Case {
        const char *text;
        bool ok;
        const char *name;
    };
    // A blank ends the name, yet what follows still counts: "AB CD" yields AB, while "AB C+" is
    // refused for its plus sign.
    const Case cases[] = {{"AB CD", true, "AB"}, {"_x?1", true, "_X?1"}, {"AB+", false, nullptr},
                          {"1AB", false, nullptr}, {"AB C+", false, nullptr}, {"", false, nullptr}};
    for (const Case &c : cases) {
        // A flag left set by "AB+" would let later refused texts pass without reporting anything.
        gram.error_reported = false;
        normalize_name(c.text);
        EXPECT_EQ(check_identifier(), c.ok) << c.text;
        EXPECT_EQ(gram.error_reported, !c.ok) << c.text;
        if (c.ok) {
            EXPECT_STREQ(sym.name_buffer, c.name);
        }
    }
}

TEST_F(SymbolTable, UserNameHidesAKeywordExceptWhereKeywordsAreLookedFor)
{
    // The assignment takes its name from name_buffer, so this call has to come first.
    normalize_name("THEN");
    assign_number_variable(5);   // THEN may be hidden (777)
    Symbol *user = lookup_symbol("then");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->token, T_VARIABLE_NAME);
    EXPECT_EQ(user->value, 5);
    scan.keyword_anywhere = true;
    EXPECT_EQ(lookup_symbol("then")->token, T_THEN);
    scan.keyword_anywhere = false;
    EXPECT_EQ(lookup_keyword("then")->token, T_THEN);
}

TEST_F(SymbolTable, SetLeavesKeywordsThatMayNotBeHidden)
{
    normalize_name("EVAL");
    assign_number_variable(3);
    EXPECT_EQ(lookup_symbol("EVAL")->token, T_EVAL);
}

TEST_F(SymbolTable, SetTurnsAnInactiveMacroIntoAVariable)
{
    // The entry exists before the record is named, so that naming can link the two.
    Symbol *e = install_symbol("mac1", T_MACRO_NAME, 0, 0);
    Definition *d = new_definition();
    set_definition_name(d, "MAC1");
    EXPECT_EQ(d->symbol, e);
    EXPECT_EQ(find_definition("mac1"), d);

    e->value = MACRO_ACTIVE;   // while it is expanded nothing changes
    normalize_name("MAC1");
    assign_number_variable(7);
    EXPECT_EQ(e->token, T_MACRO_NAME);
    EXPECT_EQ(find_definition("MAC1"), d);

    e->value = 0;
    normalize_name("MAC1");
    assign_number_variable(7);
    EXPECT_EQ(e->token, T_VARIABLE_NAME);
    EXPECT_EQ(e->value, 7);
    EXPECT_EQ(find_definition("MAC1"), nullptr);

    normalize_name("MAC1");
    assign_number_variable(8);   // a variable is updated in place
    EXPECT_EQ(lookup_symbol("MAC1"), e);
    EXPECT_EQ(e->value, 8);
}

TEST_F(SymbolTable, LocalsGetTheNextNumbers)
{
    LocalNode second{"L2", 0, nullptr};
    LocalNode first{"L1", 0, &second};
    // Numbers continue from earlier use, so expectations are relative: from 0, the list gets 0 and
    // 1, then first gets 2.
    int start = sym.local_counter;
    number_locals(&first);
    EXPECT_EQ(first.number, start);
    EXPECT_EQ(second.number, start + 1);
    number_locals(&first);
    EXPECT_EQ(first.number, start + 2);
}

} // namespace
