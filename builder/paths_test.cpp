// Tests of catpath, relpath and tempname, with '\' and with the host separator.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "paths.h"

namespace {

TEST(Catpath, FoldsComponents)
{
    // Each ".." removes the component before it, but none can remove the root: from C:\a\b the
    // first two take b and a, and the third stays, giving C:\..\x. A relative path starting with a
    // separator replaces the directory but keeps its drive, while one with its own drive replaces
    // everything. Either slash is accepted on input, and the result uses sep.
    struct Case {
        const char *dir, *rel, *result;
        char sep;
    } cases[] = {
        {"C:\\a\\b", "..\\..\\..\\x", "C:\\..\\x", '\\'},
        {"C:\\a", "\\x\\y", "C:\\x\\y", '\\'},
        {"C:\\a", "D:y", "D:y", '\\'},
        {"a\\b\\", ".\\c", "a\\b\\c", '\\'},
        {"C:\\TOOLS\\BIN\\", "../", "C:\\TOOLS\\", '\\'},
        {"", "../", "..\\", '\\'},
        {"..\\", "../", "..\\..\\", '\\'},     // "../" after "../" stays
        {"a\\.\\", "..\\x", "x", '\\'},        // a "./" component is taken away first
        {"/usr/local/bin/", "../etc/bodrin.mk", "/usr/local/etc/bodrin.mk", '/'},
        {"/usr/bin", "./x/./y", "/usr/bin/x/y", '/'},
        {"/", "../x", "/../x", '/'},
    };
    for (const Case &c : cases)
        EXPECT_EQ(catpath(c.dir, c.rel, c.sep), c.result) << c.dir << " + " << c.rel;
}

// Sets every field, so the results do not depend on the separators or suffix of the machine
// running the tests.
RelpathHost backslash_host(const std::string &path_list = "")
{
    RelpathHost h;
    h.path_list = path_list;
    h.list_sep = ';';
    h.sep = '\\';
    h.exe_suffix = ".exe";
    return h;
}

TEST(Relpath, DirectoryOfArgumentZero)
{
    RelpathHost h = backslash_host();
    std::string up = "../", etc = "../etc/bodrin.mk";
    // Argument zero already contains a directory, so the part up to its last separator is used
    // without a search, and no such file has to exist.
    EXPECT_EQ(relpath_on(h, "C:\\TOOLS\\BIN\\BODRIN.EXE", "bodrin", &up), "C:\\TOOLS\\");
    EXPECT_EQ(relpath_on(h, "C:\\TOOLS\\BIN\\BODRIN.EXE", "bodrin", &etc),
              "C:\\TOOLS\\etc\\bodrin.mk");
    // Forward slashes are recognised and rewritten as backslashes; without a relative path the
    // directory keeps its final separator.
    EXPECT_EQ(relpath_on(h, "C:/TOOLS/BIN/BODRIN.EXE", "bodrin", nullptr), "C:\\TOOLS\\BIN\\");
}

// Runs the body in a fresh temporary directory and comes back afterwards.
class InTempDir : public testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/bodrin-test.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // getcwd allocates the buffer here, so it is copied into old_ and then freed. This must
        // come before chdir, or TearDown would return to the wrong place.
        char *cwd = getcwd(nullptr, 0);
        old_ = cwd;
        std::free(cwd);
        ASSERT_EQ(chdir(dir_.c_str()), 0);
    }
    void TearDown() override {
        // The process has to leave the directory before it is removed; if that fails, the
        // assertion returns before the rm command runs.
        ASSERT_EQ(chdir(old_.c_str()), 0);
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    // ASSERT macros return from the function they are in, so this one must return void. A failure
    // here is recorded but does not stop the calling test body.
    static void make_file(const std::string &name)
    {
        std::FILE *f = std::fopen(name.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    std::string dir_, old_;
};

using RelpathSearch = InTempDir;

TEST_F(RelpathSearch, ProgramInCurrentDirectory)
{
    make_file("tool.exe");
    std::string up = "../";
    // The name has no dot, so .exe is appended and the file is found in the current directory
    // before p1 or p2 matter. Its directory part is empty, and joining "../" to that gives "..\".
    EXPECT_EQ(relpath_on(backslash_host("p1;p2"), "tool", "bodrin", &up), "..\\");
}

TEST_F(RelpathSearch, ProgramAlongPath)
{
    ASSERT_EQ(mkdir("d1", 0755), 0);
    ASSERT_EQ(mkdir("d2", 0755), 0);
    make_file("d2/tool");
    RelpathHost h;
    // The search passes d1, which has no tool, and stops at d2. That element already ends in a
    // separator, and no second one is added.
    h.path_list = "d1:d2/:d3";
    h.list_sep = ':';
    h.sep = '/';
    EXPECT_EQ(relpath_on(h, "tool", "bodrin", nullptr), "d2/");
    std::string etc = "../etc/x.mk";
    // An empty argument zero makes the search use the program name instead.
    EXPECT_EQ(relpath_on(h, "", "tool", &etc), "etc/x.mk"); // "d2/" + "../etc/x.mk"
    // not found anywhere: the last element tried
    EXPECT_EQ(relpath_on(h, "nosuch", "bodrin", nullptr), "d3/");
}

using Tempname = InTempDir;

TEST_F(Tempname, NamesDifferInTheCounterAndSkipExistingFiles)
{
    auto a = tempname(nullptr, "mk", ".tmp");
    auto b = tempname(nullptr, "mk", ".tmp");
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->size(), 12u); // "mk", six base characters, ".tmp"
    EXPECT_EQ(a->substr(0, 2), "mk");
    EXPECT_EQ(a->substr(8), ".tmp");
    // Index 7 is the last of the six base characters, which start at index 2. It acts as the
    // counter, while the seven characters before it stay the same between calls.
    EXPECT_EQ(a->substr(0, 7), b->substr(0, 7));
    EXPECT_EQ((*b)[7], (*a)[7] + 1);

    // the name after b is taken already on disk: the one after it comes instead
    std::string next = *b;
    next[7] = static_cast<char>(next[7] + 1);
    make_file(next);
    auto c = tempname(nullptr, "mk", ".tmp");
    ASSERT_TRUE(c);
    // The counter moves on past the taken name, so c is two steps after b, not one.
    EXPECT_EQ((*c)[7], next[7] + 1);
    EXPECT_EQ(c->substr(0, 7), b->substr(0, 7));
}

TEST_F(Tempname, DirectoryAndSeparator)
{
    std::string d = "sub";
    // The directory sub is never created: on a POSIX host the backslash is an ordinary character,
    // so this is a plain file name in the current directory.
    auto n = tempname(&d, "mk", ".tmp", '\\');
    ASSERT_TRUE(n);
    EXPECT_EQ(n->substr(0, 6), "sub\\mk");
    std::string drive = "C:";
    auto m = tempname(&drive, "mk", ".tmp", '\\');
    ASSERT_TRUE(m);
    // A directory ending in a drive colon gets no separator after it.
    EXPECT_EQ(m->substr(0, 4), "C:mk");
    auto p = tempname(nullptr, "x", "", '/'); // seven base characters after a one-letter prefix
    ASSERT_TRUE(p);
    // Prefix and base together fill eight characters, 2 + 6 for mk and 1 + 7 here, and the empty
    // extension adds none.
    EXPECT_EQ(p->size(), 8u);
}

} // namespace
