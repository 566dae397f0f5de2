// Tests of the makefile reader: directives, rule lines, command records and the
// rule table, read from small makefiles in memory.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "driver.h"
#include "grammar.h"
#include "macro.h"
#include "token.h"

namespace {

// The static buffer is overwritten by each call, so the stream of the previous call must be closed
// by then. A failed ASSERT_EQ returns only from this helper, and the calling test carries on.
void read_text(const std::string &text, const char *name = "makefile")
{
    // fmemopen needs the buffer to outlive the stream, which read_makefile closes
    static std::string keep;
    keep = text;
    std::FILE *f = fmemopen(keep.data(), keep.size(), "r");
    ASSERT_EQ(read_makefile(f, name), 1);
}

// Clears the rule table together with suffix_target, which would otherwise point at a destroyed
// Target. Macros and environment variables are not reset: within one process they outlast a test,
// so a name meant to be undefined must not be set by an earlier one.
void fresh_table()
{
    rules = RuleTable{};
    suffix_target = nullptr;
    run.opt = Options{};
}

// Gives the same empty list for a missing target and for one without dependencies; a test that
// must tell them apart asks find_target.
std::vector<std::string> dep_names(const std::string &target)
{
    std::vector<std::string> out;
    if (Target *t = find_target(target))
        for (FileRec *f : t->deps)
            out.push_back(f->name);
    return out;
}

// Texts come back as stored, unexpanded and without their prefix flags. A missing target gives an
// empty list here too.
std::vector<std::string> command_texts(const std::string &target)
{
    std::vector<std::string> out;
    if (Target *t = find_target(target))
        for (Command *c : t->commands)
            out.push_back(c->text);
    return out;
}

using Names = std::vector<std::string>;

TEST(Reader, TargetsDependenciesAndDriveNames)
{
    fresh_table();
    // The colon after C belongs to the name, as another colon follows to end the target; in x:y z
    // the only colon is the separator. A command after a semicolon loses its outer blanks but
    // keeps the inner double one, and f:; yields one command with empty text, not zero commands.
    read_text("C:prog.exe: main.obj\n"
              "a b: c\n"
              "x:y z\n"
              "d: e; cmd  x \n"
              "f:;\n"
              "g : h\n");
    EXPECT_EQ(dep_names("C:prog.exe"), Names{"main.obj"});
    EXPECT_EQ(find_target("C"), nullptr);
    EXPECT_EQ(dep_names("a"), Names{"c"});
    EXPECT_EQ(dep_names("b"), Names{"c"});
    EXPECT_EQ(dep_names("x"), (Names{"y", "z"}));
    EXPECT_EQ(dep_names("d"), Names{"e"});
    EXPECT_EQ(command_texts("d"), Names{"cmd  x"});
    EXPECT_EQ(command_texts("f"), Names{""});
    EXPECT_EQ(dep_names("g"), Names{"h"});
    EXPECT_EQ(rules.default_target, "C:prog.exe");
    // dependencies get file records, not target records
    EXPECT_NE(find_file("main.obj"), nullptr);
    EXPECT_EQ(find_target("main.obj"), nullptr);
}

TEST(Reader, CommandRecordsAndComments)
{
    fresh_table();
    // The first echo is cut at its # whatever the words after it say, while a # inside quotes
    // stays. Neither the blank line nor the comment line ends the rule, and leading spaces mark a
    // command as well as a tab does.
    read_text("all: x # trailing comment\n"
              "\techo # not a comment\n"
              "\techo '#' \"#\"  # cut here\n"
              "\n"
              "   @-+cc -c x\n"
              "# a comment line does not end the rule\n"
              "\t-@ls\n"
              "V = 1\n"
              "other:\n");
    EXPECT_EQ(dep_names("all"), Names{"x"});
    EXPECT_EQ(command_texts("all"), (Names{"echo", "echo '#' \"#\"", "cc -c x", "ls"}));
    Target *t = find_target("all");
    ASSERT_EQ(t->commands.size(), 4u);
    EXPECT_FALSE(t->commands[0]->silent || t->commands[0]->ignore || t->commands[0]->shell);
    EXPECT_TRUE(t->commands[2]->silent && t->commands[2]->ignore && t->commands[2]->shell);
    EXPECT_TRUE(t->commands[3]->silent && t->commands[3]->ignore && !t->commands[3]->shell);
    EXPECT_TRUE(command_texts("other").empty());
}

TEST(Reader, MacroLineEndsTheRuleAndRuleLinesAreExpanded)
{
    fresh_table();
    // Dependencies take the value OBJS has when the rule line is read, so the later assignment
    // leaves them alone. The command keeps its reference and would see the newer value.
    read_text("OBJS = a.obj b.obj\n"
              "prog: $(OBJS)\n"
              "\tlink $(OBJS)\n"
              "OBJS = later.obj\n"
              "\n");
    EXPECT_EQ(dep_names("prog"), (Names{"a.obj", "b.obj"}));
    EXPECT_EQ(command_texts("prog"), Names{"link $(OBJS)"}); // expanded when run
}

TEST(Reader, Conditionals)
{
    fresh_table();
    define_macro("GDEF", "1");
    // Must come before the name is first looked up: lookup_macro copies the environment value into
    // a record then and does not consult the environment again.
    setenv("GENV_T", "", 1); // an environment variable counts as a defined macro
    // The last block has two else lines. GUNDEF_T is undefined, so t6 is skipped and t7 taken, and
    // the second else does not switch reading off again: t8 is entered too.
    read_text("ifdef GENV_T\n"
              "t0:\n"
              "endif\n"
              "ifdef GDEF\n"
              "t1:\n"
              "else\n"
              "t2:\n"
              "endif\n"
              "ifndef GDEF\n"
              "t3:\n"
              "  ifdef GDEF\n"     // nested inside a skipped part: counted, not taken
              "t4:\n"
              "  endif\n"
              "else\n"
              "t5:\n"
              "endif\n"
              "ifdef GUNDEF_T\n"
              "t6:\n"
              "else\n"
              "t7:\n"
              "else\n"
              "t8:\n"
              "endif\n");
    for (const char *present : {"t0", "t1", "t5", "t7", "t8"})
        EXPECT_NE(find_target(present), nullptr) << present;
    for (const char *absent : {"t2", "t3", "t4", "t6"})
        EXPECT_EQ(find_target(absent), nullptr) << absent;
}

TEST(Reader, DirectiveKeepsThePendingRule)
{
    fresh_table();
    // Unlike a macro line, a directive between a rule line and its commands leaves the rule open,
    // so cmd still belongs to r.
    read_text("r:\n"
              "ifdef GUNDEF_T\n"
              "endif\n"
              "\tcmd\n");
    EXPECT_EQ(command_texts("r"), Names{"cmd"});
}

TEST(Reader, SixLevelsOfConditionals)
{
    fresh_table();
    std::string six, seven;
    for (int i = 0; i < 6; ++i)
        six += "ifdef GUNDEF_T\n";
    for (int i = 0; i < 6; ++i)
        six += "endif\n";
    read_text(six + "ok:\n");
    EXPECT_NE(find_target("ok"), nullptr);
    for (int i = 0; i < 7; ++i) // counted inside the skipped part as well
        seven += "ifdef GUNDEF_T\n";
    // EXPECT_EXIT runs the statement in a child process, so neither the exit nor the half-read
    // table reaches this one. The seventh ifdef is refused although the six around it are already
    // skipping.
    EXPECT_EXIT(read_text(seven), testing::ExitedWithCode(1),
                "^bodrin: makefile, line 7: ifdef/ifndef: nesting too deep\n$");
}

TEST(Reader, SpecialTargets)
{
    fresh_table();
    // A second .INIT replaces the first one's commands, where an ordinary target would stop with
    // an error. An empty .PRECIOUS keeps the earlier list, and the default target is first, the
    // dotted names before it being passed over.
    read_text(".SUFFIXES: .a51 .obj\n"
              ".PRECIOUS: keep.bin\n"
              ".INIT:\n\techo one\n"
              ".INIT:\n\techo two\n"
              ".SILENT:\n"
              ".PRECIOUS:\n"
              "first: x\n");
    EXPECT_EQ(suffix_target, find_target(".SUFFIXES"));
    EXPECT_EQ(dep_names(".SUFFIXES"), (Names{".a51", ".obj"}));
    EXPECT_EQ(command_texts(".INIT"), Names{"echo two"});
    EXPECT_EQ(dep_names(".PRECIOUS"), Names{"keep.bin"});
    EXPECT_TRUE(run.opt.s);
    EXPECT_FALSE(run.opt.i);
    EXPECT_EQ(rules.default_target, "first");
    // Read into the same table on purpose of the check: an empty .SUFFIXES clears the list that
    // the first text built.
    read_text(".SUFFIXES:\n.IGNORE:\n");
    EXPECT_TRUE(dep_names(".SUFFIXES").empty());
    EXPECT_TRUE(run.opt.i);
}

TEST(Reader, DependenciesAccumulate)
{
    fresh_table();
    // Dependencies of repeated rule lines are appended in order without removing duplicates, so a
    // followed by b a gives a, b, a.
    read_text("p: a\np: b a\n\tcmd\n");
    EXPECT_EQ(dep_names("p"), (Names{"a", "b", "a"}));
}

TEST(Reader, PrintsLinesWhenAsked)
{
    fresh_table();
    run.opt.print_lines = true;
    testing::internal::CaptureStdout();
    read_text("# gone\nX = 1\nr:\n  \tcmd\nifdef X\nendif\n", "m.mk");
    std::string out = testing::internal::GetCapturedStdout();
    run.opt.print_lines = false;
    // Comment lines and directives are not echoed; a command line is, with its leading blanks
    // intact.
    EXPECT_EQ(out, ">>>>>>>>>>>>>> Reading m.mk\nX = 1\nr:\n  \tcmd\n>>>>>>>>>>>>>> End of  m.mk\n");
}

TEST(Reader, Errors)
{
    struct Case {
        const char *text, *message;
        int status;
    } cases[] = {
        {"a b c\n", "line 1: Unexpected end of line seen", 255},
        {"\tcmd\n", "line 1: rules must be after target", 1},
        {"x:\nV = 1\n\tcmd\n", "line 3: rules must be after target", 1}, // a macro line ends the rule
        {"x:\n\tcmd1\nx:\n\tcmd2\n", "line 5: Too many rules defined for target x", 1},
        {"\nelse\n", "line 2: else: too much else", 1},
        {"endif\n", "line 1: endif: too much endif", 1},
        {"ifdef X\n", "line 2: missing endif", 1},
        {"ifdef $(GEMPTY_T)\nendif\n", "line 1: ifdef: missing or invalid macro name", 1},
        {"ifndef $(GEMPTY_T) \nendif\n", "line 1: ifdef: missing or invalid macro name", 1},
        {"include $(GEMPTY_T)\n", "line 1: include: requires a pathname", 1},
        {"include /nonexistent/x.mk\n", "line 1: cannot open /nonexistent/x.mk", 1},
        {"export $(GEMPTY_T)\n", "line 1: export: missing or invalid macro name", 1},
    };
    for (const Case &c : cases) {
        fresh_table();
        // The expected text is used as a regular expression, so a new message containing
        // characters such as parentheses or a plus would need escaping.
        EXPECT_EXIT(read_text(c.text), testing::ExitedWithCode(c.status),
                    std::string("^bodrin: makefile, ") + c.message + "\n$")
            << c.text;
    }
}

TEST(Reader, ExportAndInclude)
{
    fresh_table();
    // mkstemp writes the final name over the X characters, so this has to be a writable array.
    char inc[] = "/tmp/bodrin-inc.XXXXXX";
    int fd = mkstemp(inc);
    ASSERT_GE(fd, 0);
    std::string body = "inc_target: y\n\tfrom include\n";
    ASSERT_EQ(write(fd, body.data(), body.size()), static_cast<ssize_t>(body.size()));
    close(fd);
    macro_line(std::string("INCNAME = ") + inc);
    // The rule for outer stays open across the include, although the included text has a rule and
    // command of its own. EXVAL is expanded at the export line, by which time EXOTHER is 2, hence
    // v2.
    read_text("outer: z\n"
              "include $(INCNAME)\n"
              "\tstill outer\n"
              "EXVAL = v$(EXOTHER)\n"
              "EXOTHER = 2\n"
              "export EXVAL\n");
    unlink(inc);
    EXPECT_EQ(command_texts("outer"), Names{"still outer"});
    EXPECT_EQ(command_texts("inc_target"), Names{"from include"});
    ASSERT_NE(getenv("EXVAL"), nullptr);
    EXPECT_STREQ(getenv("EXVAL"), "v2");
    EXPECT_EQ(diag.line, -1);

    fresh_table();
    // Reading these two definitions is harmless, as references to other macros are stored
    // unexpanded. Only export expands EXLOOP, which leads through EXLOOP_T back to EXLOOP while it
    // is still in use.
    read_text("EXLOOP = a $(EXLOOP_T)\nEXLOOP_T = $(EXLOOP)\n");
    EXPECT_EXIT(read_text("export EXLOOP\n"), testing::ExitedWithCode(1),
                "Loop detected while expanding EXLOOP");
}

} // namespace
