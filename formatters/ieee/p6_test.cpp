// p6_test.cpp - the debug information part, run in-process on small load files.
//
// Each test writes a load file with just the debug records it needs, runs the
// debug part over it and compares the bytes written with records built here
// by hand (numbers, names and block sizes encoded by the small encoder below).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "environ.h"
#include "generate.h"
#include "input.h"
#include "list.h"
#include "node.h"
#include "output.h"
#include "p6.h"
#include "type.h"

namespace {

using Bytes = std::vector<uint8_t>;

// ---- the expected side: IEEE-695 pieces -----------------------------------

struct Enc {
    Bytes b;
    Enc &byte(int v)
    {
        b.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Enc &num(uint32_t v)  // "i" and "l"
    {
        if (v < 0x80)
            return byte(static_cast<int>(v));
        int n = v <= 0xFF ? 1 : v <= 0xFFFF ? 2 : v <= 0xFFFFFF ? 3 : 4;
        byte(0x80 + n);
        for (int k = n - 1; k >= 0; k--)
            byte(static_cast<int>((v >> (8 * k)) & 0xFF));
        return *this;
    }
    Enc &fixed(uint32_t v)  // "L"
    {
        byte(0x84);
        for (int k = 3; k >= 0; k--)
            byte(static_cast<int>((v >> (8 * k)) & 0xFF));
        return *this;
    }
    Enc &str(const std::string &s)
    {
        byte(static_cast<int>(s.size()));
        for (char c : s)
            byte(static_cast<unsigned char>(c));
        return *this;
    }
    Enc &add(const Bytes &more)
    {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
};

constexpr int N = 0xCE;

Bytes nn(uint32_t n, const std::string &name)
{
    return Enc().byte(0xF0).num(n).str(name).b;
}

// A block: F8, type, its length as "L" (0 when `patched` is false), the head
// operands, the body, then the BE record F9 with its tail.
Bytes block(int type, const Bytes &head, const Bytes &body, const Bytes &be_tail = {},
            bool patched = true)
{
    size_t length = 2 + 5 + head.size() + body.size() + 1 + be_tail.size();
    Enc e;
    e.byte(0xF8).byte(type).fixed(patched ? static_cast<uint32_t>(length) : 0);
    e.add(head).add(body).byte(0xF9).add(be_tail);
    return e.b;
}

Bytes named(const std::string &name)
{
    return Enc().str(name).b;
}

Bytes bb10(const std::string &module, const Bytes &body = {})
{
    return block(10, Enc().str(module).str("").num(0).b, body);
}

// The BB3 head: module name, then the NN/ATN/ASN group of the module.
Bytes bb3_head(const std::string &module, uint32_t n, int toolcode, int typecode, int pointersize)
{
    Enc e;
    e.str(module).add(nn(n, ""));
    e.byte(0xF1).byte(N).num(n).num(0).num(64).num(50).num(3);
    e.byte(0xE2).byte(N).num(n).num(toolcode);
    e.byte(0xE2).byte(N).num(n).num(typecode);
    e.byte(0xE2).byte(N).num(n).num(pointersize);
    return e.b;
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// ---- the input side: a narrow load file without sections ------------------

struct Sym {
    int kind;
    std::string name;   // "" = no name
    uint32_t desc = 0;
    uint32_t value = 0;
};

constexpr int SECTION = 0x01, LINE = 0x02, MODULE = 0x04, AUTO = 0x06, PROCATTR = 0x08,
              BLOCK = 0x09, BLOCKEND = 0x0F, PROCEND = 0x11, STRUCTEND = 0x12, GLOBAL = 0x16,
              MEMBER = 0x17, INCLUDE = 0x1D, PARAM = 0x22, PARAMTYPE = 0x24, PROC = 0x25,
              POINTER = 0x26, STRUCT = 0x28, BASIC = 0x2D, REGLOCAL = 0x40, DEBUGHEADER = 0x50,
              LANGUAGE = 0x52, REGISTER = 0x53, INCLUDEEND = 0x56;

void put16(Bytes &b, uint32_t v)
{
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
void put32(Bytes &b, uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

Bytes load_file(const std::vector<Sym> &syms, int target)
{
    size_t strings_at = 20 + 12 * syms.size();
    Bytes strings, records;
    for (const Sym &s : syms) {
        uint32_t off = 0;
        if (!s.name.empty()) {
            off = static_cast<uint32_t>(strings_at + strings.size());
            strings.insert(strings.end(), s.name.begin(), s.name.end());
            strings.push_back(0);
        }
        put32(records, off);
        put16(records, static_cast<uint32_t>(s.kind) << 8);
        put16(records, s.desc);
        put32(records, s.value);
    }
    Bytes file;
    put16(file, 0x0001);
    put16(file, static_cast<uint32_t>(target) << 8);
    put16(file, 0);
    file.push_back(0);  // no sections
    file.push_back(0);
    put16(file, 0);
    put16(file, static_cast<uint32_t>(syms.size()));
    put32(file, 0);
    put32(file, static_cast<uint32_t>(strings.size()));
    file.insert(file.end(), records.begin(), records.end());
    file.insert(file.end(), strings.begin(), strings.end());
    return file;
}

std::string temp_path(const char *what)
{
    return testing::TempDir() + "p6_test_" + std::to_string(getpid()) + "_" + what;
}

Bytes read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the debug part over the records (a section symbol is added at the
// end, as linkers write it) and returns the bytes it wrote.
Bytes run_debug(std::vector<Sym> syms, int target = 1, bool strict = false)
{
    syms.push_back({SECTION, "CODE", 0x7800, 0});
    std::string in_path = temp_path("in.out"), out_path = temp_path("out.ieee");
    {
        Bytes file = load_file(syms, target);
        std::ofstream out(in_path, std::ios::binary);
        out.write(reinterpret_cast<const char *>(file.data()), static_cast<long>(file.size()));
    }
    env_state = EnvState{};
    ma_options = MainOptions{};
    if (strict)
        ma_options.compmode |= MA_COMPMODE_STRICT;
    env_init();
    inp_init(in_path.c_str());
    out_state.name_id = 31;
    out_init(out_path.c_str());
    p6_gen();
    out_close();
    inp_close();
    Bytes result = read_file(out_path);
    std::remove(in_path.c_str());
    std::remove(out_path.c_str());
    return result;
}

// Runs it with the standard output captured.
Bytes run_debug_capture(const std::vector<Sym> &syms, std::string &printed, int target = 1)
{
    testing::internal::CaptureStdout();
    Bytes b = run_debug(syms, target);
    std::fflush(stdout);
    printed = testing::internal::GetCapturedStdout();
    return b;
}

// Fatal errors go to the standard output; death tests look at stderr.
void run_debug_to_stderr(const std::vector<Sym> &syms)
{
    dup2(2, 1);
    run_debug(syms);
}

std::string hex(const Bytes &b)
{
    std::string s;
    char buf[4];
    for (uint8_t c : b) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        s += buf;
    }
    return s;
}

#define EXPECT_BYTES(expected, actual) EXPECT_EQ(hex(expected), hex(actual))

// The records every module with debug information starts with.
std::vector<Sym> module_start(int pointer_bits = 16)
{
    return {{MODULE, "mod.c"}, {DEBUGHEADER, "mod.c", 0, static_cast<uint32_t>(pointer_bits)}};
}

std::vector<Sym> operator+(std::vector<Sym> a, const std::vector<Sym> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes empty_bb1()
{
    return block(1, named("mod"), {});
}

// ---- node and list helpers ---------------------------------------------------

TEST(NodeTest, PrefixReverseAndTail)
{
    outname r{};
    r.value = 1;
    Node *list = nod_new(r, nullptr);
    r.value = 2;
    list = nod_prefix(nod_new(r, nullptr), list);
    list = nod_prefix(nullptr, list);  // an absent node leaves the list
    r.value = 3;
    list = nod_prefix(nod_new(r, nullptr), list);
    list = nod_reverse(list);
    std::vector<uint32_t> seen;
    while (list != nullptr) {
        seen.push_back(list->rec.value);
        list = nod_tail(list);
    }
    EXPECT_EQ(seen, (std::vector<uint32_t>{1, 2, 3}));
}

TEST(ListTest, HeadTailCurrentAndRemove)
{
    List l;
    lis_init(l);
    EXPECT_EQ(lis_head(l), nullptr);
    for (int i = 1; i <= 4; i++)
        lis_append(l, i * 10, -i);
    EXPECT_EQ(lis_head(l)->a, 10);
    EXPECT_EQ(lis_tail(l)->a, 40);
    struct { long i; int32_t a; } cases[] = {{-5, 10}, {0, 10}, {1, 10}, {2, 20}, {3, 30}, {4, 40}};
    for (auto c : cases)
        EXPECT_EQ(lis_current(l, c.i)->a, c.a) << "i = " << c.i;
    EXPECT_EQ(lis_current(l, 5), nullptr);

    lis_remove(l);
    EXPECT_EQ(lis_head(l)->a, 20);
    lis_remove_last(l, 2);  // keeps 20 and 30
    EXPECT_EQ(lis_tail(l)->a, 30);
    EXPECT_EQ(lis_current(l, 2)->b, -3);
    EXPECT_EQ(lis_current(l, 3), nullptr);
    lis_append(l, 50, 0);  // the tail is right after cutting
    EXPECT_EQ(lis_current(l, 3)->a, 50);
    lis_remove_last(l, 0);
    EXPECT_EQ(lis_head(l), nullptr);
    EXPECT_EQ(lis_tail(l), nullptr);
}

TEST(ListDeathTest, Misuse)
{
    List empty;
    EXPECT_EXIT((dup2(2, 1), lis_remove(empty)), testing::ExitedWithCode(1),
                "^Fatal error: cannot remove from empty list\n$");
    EXPECT_EXIT((dup2(2, 1), lis_remove_last(empty, 1)), testing::ExitedWithCode(1),
                "^Fatal error: cannot remove from empty list\n$");
    List full;
    lis_append(full, 1, 2);
    EXPECT_EXIT((dup2(2, 1), lis_init(full)), testing::ExitedWithCode(1),
                "^Fatal error: lis_init\\(\\) on non-empty list\n$");
    lis_clear(full);
}

// ---- the parser ----------------------------------------------------------------

TEST(ParserTest, NoModuleGivesAnEmptyPart)
{
    EXPECT_BYTES(Bytes{}, run_debug({}));
    // Plain symbols before the first module are never delivered.
    EXPECT_BYTES(Bytes{}, run_debug({{0, "start", 0, 0x10}, {BASIC, "int", 1, 16u << 16}}));
}

TEST(ParserTest, ModuleWithOnlyItsStartRecordGetsAnEmptyBb10)
{
    // F8 0A, the size 14 = 7 head bytes + 3 + "mod" + "" + 0 + F9.
    Bytes expected = Enc().byte(0xF8).byte(10).fixed(14).str("mod").str("").num(0).byte(0xF9).b;
    EXPECT_BYTES(expected, run_debug({{MODULE, "mod.c"}}));
    EXPECT_BYTES(bb10("mod"), expected);  // the block helper agrees
    // Line records of a module without its 0x50 record are read and dropped.
    EXPECT_BYTES(expected, run_debug({{MODULE, "mod.c"}, {LINE, "", 1, 0}, {LINE, "", 2, 4}}));
}

TEST(ParserTest, IgnoredKindWarnsOnceInPassZero)
{
    std::string printed;
    run_debug_capture(module_start() + std::vector<Sym>{{0x0B, "x"}, {0x57, ""}}, printed);
    EXPECT_EQ(printed, "Warning: symbol 11 is ignored\nWarning: symbol 87 is ignored\n");
}

TEST(ParserDeathTest, StructEndWithoutOpener)
{
    // Symbols: 0 module, 1 debug header, 2 the stray 0x12.
    EXPECT_EXIT(run_debug_to_stderr(module_start() + std::vector<Sym>{{STRUCTEND, "", 0, 8}}),
                testing::ExitedWithCode(1),
                "^Parser error: syntax error at symbol #2\n"
                "Fatal error: cannot parse a.out symbol records\n$");
}

TEST(ParserDeathTest, RecordsOutOfOrderInALaterPass)
{
    // A procedure end without its procedure passes pass 0 and 1 (where 0x11
    // only lowers the depth) but not pass 2. Symbols: 0 module, 1 header, 2 0x11.
    EXPECT_EXIT(run_debug_to_stderr(module_start() + std::vector<Sym>{{PROCEND, "", 0, 0x10}}),
                testing::ExitedWithCode(1),
                "^Parser error: syntax error at symbol #2\n"
                "Fatal error: cannot parse a.out symbol records\n$");
}

TEST(ParserDeathTest, StackOverflowAfterHundred50States)
{
    // A procedure with 100 parameter types: the right-recursive parameter
    // list holds two states per parameter. Below the parameters the stack
    // holds 12 states (program, module parts, BB1 action, trecs, 0x25, 0x08,
    // the procedure action), so the 150th state is the action after
    // parameter 69, read as symbol 4 + 68 = 72.
    std::vector<Sym> syms = module_start() + std::vector<Sym>{{PROC, "f", 0, 0}, {PROCATTR, ""}};
    for (int i = 0; i < 100; i++)
        syms.push_back({PARAMTYPE, "", 0, 0});
    EXPECT_EXIT(run_debug_to_stderr(syms), testing::ExitedWithCode(1),
                "^Parser error: yacc stack overflow at symbol #72\n"
                "Fatal error: cannot parse a.out symbol records\n$");
}

// ---- types ---------------------------------------------------------------------

// A TY record: its NN record, the TY head and the letter.
Bytes ty(uint32_t index, uint32_t n, const std::string &name, int letter)
{
    return concat({nn(n, name), Enc().byte(0xF2).num(index).byte(N).num(n).byte(letter).b});
}

// A variable with attribute 8 on a target other than 8051.
Bytes global_var(uint32_t n, const std::string &name, uint32_t type, uint32_t address)
{
    return concat({nn(n, name), Enc().byte(0xF1).byte(N).num(n).num(type).num(8).b,
                   Enc().byte(0xE2).byte(N).num(n).num(address).b});
}

constexpr int TARGET_68000 = 3;

TEST(TypeTest, IntAndLongAreBuiltInWithTwoByteAddresses)
{
    auto syms = module_start(16) + std::vector<Sym>{
        {BASIC, "int", 1, 16u << 16}, {BASIC, "long", 2, 32u << 16},
        {GLOBAL, "i", 1, 0x100}, {GLOBAL, "l", 2, 0x200}};
    Bytes expected = concat({
        empty_bb1(),
        block(3, bb3_head("mod", 32, 0, 0, 2),
              concat({global_var(33, "i", 16, 0x100), global_var(34, "l", 20, 0x200)})),
        bb10("mod")});
    EXPECT_BYTES(expected, run_debug(syms, TARGET_68000));
}

TEST(TypeTest, IntOf16BitsWithFourByteAddressesIsAUserType)
{
    auto syms = module_start(32) + std::vector<Sym>{
        {BASIC, "int", 1, 16u << 16}, {BASIC, "long", 2, 32u << 16},
        {GLOBAL, "i", 1, 0x100}, {GLOBAL, "l", 2, 0x200}};
    Bytes expected = concat({
        block(1, named("mod"), ty(256, 32, "int", 'I')),
        block(3, bb3_head("mod", 33, 0, 0, 4),
              concat({global_var(34, "i", 256, 0x100), global_var(35, "l", 20, 0x200)})),
        bb10("mod")});
    EXPECT_BYTES(expected, run_debug(syms, TARGET_68000));
}

TEST(TypeTest, SimpleTypesThatBecomeUserTypes)
{
    struct {
        const char *name;
        uint32_t bits;
        Bytes operands;  // after the letter
        int letter;
    } cases[] = {
        {"BYTE", 8, {}, 'C'},                   // row BYTE stands for index 3
        {"WORD", 16, {}, 'H'},
        {"myint", 24, {0x00, 0x18, 0x10}, 'g'}, // no row has 24 bits: bit-field form
        {"unsigned thing", 32, {}, 'M'},        // first 32-bit row named "unsigned..."
        {"thing", 64, {}, 'W'},                 // first 64-bit row
        {"unsigned tiny", 8, {}, 'C'},          // passes over "signed char"
        {"signed nothing", 0, {0x00, 0x00, 0x10}, 'g'},  // no 0-bit row is "signed..."
    };
    for (const auto &c : cases) {
        auto syms = module_start() + std::vector<Sym>{{BASIC, c.name, 7, c.bits << 16}};
        Bytes expected = concat({block(1, named("mod"), concat({ty(256, 32, c.name, c.letter),
                                                                 c.operands})),
                                 block(3, bb3_head("mod", 33, 0, 0, 2), {}), bb10("mod")});
        EXPECT_BYTES(expected, run_debug(syms)) << c.name;
    }
}

TEST(TypeTest, ShortPointerWithItsExtraType)
{
    // Flags 9: bit 0 makes a short pointer ("O", half the pointer size),
    // bit 3 puts an "n" type in front of it.
    auto syms = module_start(16) + std::vector<Sym>{
        {BASIC, "int", 1, 16u << 16}, {POINTER, "p", 3, (9u << 16) | 1}};
    Bytes types = concat({ty(256, 32, "p", 'n'), Enc().num(3).num(16).num(0).b,
                          ty(257, 33, "p", 'O'), Enc().num(256).b});
    Bytes expected = concat({block(1, named("mod"), types),
                             block(3, bb3_head("mod", 34, 0, 0, 2), {}), bb10("mod")});
    EXPECT_BYTES(expected, run_debug(syms));
    EXPECT_EQ(ty_get_mnem(256), 'n');
    EXPECT_EQ(ty_get_mnem(257), 'O');
    EXPECT_EQ(ty_get_bits(257), 8);
}

TEST(TypeTest, UserTypesStartAt256InEveryModule)
{
    auto syms = module_start() + std::vector<Sym>{
        {BASIC, "BYTE", 1, 8u << 16},
        {MODULE, "two.c"}, {DEBUGHEADER, "two.c", 0, 16}, {BASIC, "WORD", 4, 16u << 16}};
    Bytes expected = concat({
        block(1, named("mod"), ty(256, 32, "BYTE", 'C')),
        block(3, bb3_head("mod", 33, 0, 0, 2), {}), bb10("mod"),
        block(1, named("two"), ty(256, 34, "WORD", 'H')),
        block(3, bb3_head("two", 35, 0, 0, 2), {}), bb10("two")});
    EXPECT_BYTES(expected, run_debug(syms));
}

TEST(TypeTest, StructOfThreeBytesWithTwoMembers)
{
    auto syms = module_start() + std::vector<Sym>{
        {BASIC, "char", 1, 8u << 16}, {STRUCT, "s", 5},
        {MEMBER, "a", 1, 0}, {MEMBER, "b", 1, 8}, {STRUCTEND, "", 0, 24}};
    Bytes members = Enc().str("a").num(19).num(0).str("b").num(19).num(1).b;
    Bytes expected = concat({block(1, named("mod"), concat({ty(256, 32, "s", 'S'),
                                                             Enc().num(3).b, members})),
                             block(3, bb3_head("mod", 33, 0, 0, 2), {}), bb10("mod")});
    EXPECT_BYTES(expected, run_debug(syms));
}

TEST(TypeTest, StringTypeOverAUserTypeRefersToItsFirstEqual)
{
    // "s" over a user type: the index given is the first one whose entry has
    // the same value; with no built-in entry of 24 bits that is myint itself.
    auto syms = module_start() + std::vector<Sym>{
        {BASIC, "myint", 1, 24u << 16}, {0x2C, "str", 2, (16u << 16) | 1}};
    Bytes types = concat({ty(256, 32, "myint", 'g'), Enc().num(0).num(24).num(0x10).b,
                          ty(257, 33, "str", 's'), Enc().num(2).num(256).b});
    Bytes expected = concat({block(1, named("mod"), types),
                             block(3, bb3_head("mod", 34, 0, 0, 2), {}), bb10("mod")});
    EXPECT_BYTES(expected, run_debug(syms));
}

TEST(TypeTest, TablesGrowPastTheirFirstSize)
{
    // 1,100 user types (more than the 1,000 first entries of the IEEE table)
    // with TCP numbers up to 5,099 (past the TCP map's first 1,000).
    std::vector<Sym> syms = module_start();
    for (uint32_t i = 0; i < 1100; i++)
        syms.push_back({BASIC, "BYTE", 4000 + i, 8u << 16});
    syms.push_back({GLOBAL, "last", 5099, 0x10});
    Enc types;
    for (uint32_t i = 0; i < 1100; i++)
        types.add(ty(256 + i, 32 + i, "BYTE", 'C'));
    uint32_t bb3_name = 32 + 1100, var_name = bb3_name + 1;
    Bytes var = concat({nn(var_name, "last"),
                        Enc().byte(0xF1).byte(N).num(var_name).num(256 + 1099).num(8).b,
                        Enc().byte(0xE2).byte(N).num(var_name).num(0x10).b});
    Bytes expected = concat({block(1, named("mod"), types.b),
                             block(3, bb3_head("mod", bb3_name, 0, 0, 2), var), bb10("mod")});
    EXPECT_BYTES(expected, run_debug(syms, TARGET_68000));
}

TEST(TypeDeathTest, PassesOutOfStep)
{
    // Two structs with the same TCP number: pass 0 gives them 256 and 257
    // and leaves the number mapped to 257, so pass 1 meets 257 when it
    // expects to write 256.
    auto syms = module_start() + std::vector<Sym>{
        {STRUCT, "s", 5}, {STRUCTEND, "", 0, 8}, {STRUCT, "t", 5}, {STRUCTEND, "", 0, 8}};
    EXPECT_EXIT(run_debug_to_stderr(syms), testing::ExitedWithCode(1),
                "^Fatal error: type numbers out of sync !\n$");
}

// ---- generation ------------------------------------------------------------------

// The records of a procedure "f" from 0x200 to 0x300 whose body is `body`.
std::vector<Sym> procedure(const std::vector<Sym> &body, uint32_t attributes = 0)
{
    return std::vector<Sym>{{PROC, "f", 1, 0x200}, {PROCATTR, "", attributes}} + body +
           std::vector<Sym>{{PROCEND, "", 0, 0x300}};
}

Bytes stack_var(uint32_t n, uint32_t type, uint32_t offset, bool with_atn63)
{
    Enc e;
    e.add(nn(n, "x")).byte(0xF1).byte(N).num(n).num(type).num(1).num(offset);
    if (with_atn63)
        e.byte(0xF1).byte(N).num(n).num(0).num(63).num(59).num(0);
    return e.b;
}

// BB1 with the procedure type "f" returning int (x, attributes 0x40, at level 0).
Bytes proc_type_bb1(bool language2, const Bytes &params = {})
{
    Enc e;
    e.add(ty(256, 32, "f", 'x')).num(0x40).num(0).num(0).num(16);
    if (!language2)
        e.num(0xFFFFFFFF).num(0);
    e.add(params);
    return block(1, named("mod"), e.b);
}

Bytes proc_block(const Bytes &body, int type = 6)
{
    return block(type, Enc().str("f").num(0).num(256).num(0x200).b, body, Enc().num(0x2FF).b);
}

TEST(GenerateTest, StackVariableOutsideLanguage2WithAndWithoutStrictMode)
{
    // Outside language 2 the 0x22 record is no parameter of the procedure
    // type (pass 1 skips it) but a stack variable at -2 in pass 2.
    auto syms = module_start() + std::vector<Sym>{{BASIC, "int", 1, 16u << 16}} +
                procedure({{PARAM, "x", 1, 0x0000FFFE}});
    for (bool strict : {false, true}) {
        Bytes expected = concat({
            proc_type_bb1(false),
            block(3, bb3_head("mod", 33, 0, 0, 2), proc_block(stack_var(34, 16, 0xFFFFFFFE,
                                                                          !strict))),
            block(5, named("mod.c"), {}),  // pass 3 sees 0x25 and 0x11
            bb10("mod")});
        EXPECT_BYTES(expected, run_debug(syms, TARGET_68000, strict)) << "strict " << strict;
    }
}

TEST(GenerateTest, Language2ParameterAndGlobalProcedure)
{
    auto syms = module_start() + std::vector<Sym>{{LANGUAGE, "", 0, 2},
                                                  {BASIC, "int", 1, 16u << 16}} +
                procedure({{PARAM, "x", 1, 0x0000FFFE}}, 0x02);
    // Parameters "ii" count, type; then the list end "i" level 0.
    Bytes expected = concat({
        proc_type_bb1(true, Enc().num(1).num(16).num(0).b),
        block(3, bb3_head("mod", 33, 0, 1, 2),
              proc_block(stack_var(34, 16, 0xFFFFFFFE, true), 4)),
        block(5, named("mod.c"), {}), bb10("mod")});
    EXPECT_BYTES(expected, run_debug(syms, TARGET_68000));
}

TEST(GenerateTest, Language2FrameSizeIsTheNegatedLocalOffset)
{
    // In language 2 pass 0 takes -value of a 0x06 record as the frame size
    // of the procedure it is in; pass 2 writes the same record as a local.
    struct { uint32_t offset; uint32_t frame; } cases[] = {
        {0xFFFFFFFA, 6}, {0x80000000, 0x80000000}};
    for (auto c : cases) {
        auto syms = module_start() + std::vector<Sym>{{LANGUAGE, "", 0, 2},
                                                      {BASIC, "int", 1, 16u << 16}} +
                    procedure({{AUTO, "y", 1, c.offset}});
        Bytes local = concat({nn(34, "y"), Enc().byte(0xF1).byte(N).num(34).num(16).num(1)
                                               .num(c.offset).b});
        Bytes expected = concat({
            proc_type_bb1(true, Enc().num(0).num(0).b),
            block(3, bb3_head("mod", 33, 0, 1, 2),
                  block(6, Enc().str("f").num(c.frame).num(256).num(0x200).b, local,
                        Enc().num(0x2FF).b)),
            block(5, named("mod.c"), {}), bb10("mod")});
        EXPECT_BYTES(expected, run_debug(syms, TARGET_68000)) << std::hex << c.offset;
    }
}

TEST(GenerateTest, RegisterVariable)
{
    // r3 has number 3 on 8051; the local at -2 lives in it, so the variable
    // is a register variable with register index 3.
    auto syms = module_start() + std::vector<Sym>{{BASIC, "int", 1, 16u << 16},
                                                  {REGISTER, "r3", 3}} +
                procedure({{REGLOCAL, "", 3, 0xFFFFFFFE}, {PARAM, "x", 1, 0x0000FFFE}});
    Bytes var = concat({nn(34, "x"), Enc().byte(0xF1).byte(N).num(34).num(16).num(10).b,
                        Enc().num(3).num(0).b,
                        Enc().byte(0xF1).byte(N).num(34).num(0).num(63).num(59).num(0).b});
    Bytes expected = concat({proc_type_bb1(false),
                             block(3, bb3_head("mod", 33, 0, 0, 2), proc_block(var)),
                             block(5, named("mod.c"), {}), bb10("mod")});
    EXPECT_BYTES(expected, run_debug(syms));
}

Bytes line(uint32_t n, uint32_t number, uint32_t address)
{
    return Enc().byte(0xF1).byte(N).num(n).num(0).num(7).num(number).num(1)
        .byte(0xE2).byte(N).num(n).num(address).b;
}

Bytes stack_adjust(uint32_t n, uint32_t address, uint32_t amount, uint32_t kind_bit)
{
    return Enc().byte(0xF1).byte(N).num(n).num(0).num(64).num(51).num(3)
        .byte(0xE2).byte(N).num(n).num(address)
        .byte(0xE2).byte(N).num(n).num(amount)
        .byte(0xE2).byte(N).num(n).num(kind_bit).b;
}

TEST(GenerateTest, LineNumbersShareOneNameRecordPerBlock)
{
    auto syms = module_start() + std::vector<Sym>{
        {LINE, "", 10, 0x100}, {LINE, "", 11, 0x104},
        {INCLUDE, "inc.h"}, {INCLUDEEND, ""}, {LINE, "", 1, 0x108}, {INCLUDEEND, ""},
        {LINE, "", 12, 0x10C}, {0x60, "", 2, 0x110}, {0x61, "", 4, 0x120}};
    for (bool strict : {false, true}) {
        Bytes after_include = concat({nn(35, ""), line(35, 12, 0x10C)});
        if (!strict)
            after_include = concat({after_include, stack_adjust(35, 0x110, 2, 0),
                                    stack_adjust(35, 0x120, 4, 1)});
        Bytes bb5 = block(5, named("mod.c"), concat({
            nn(33, ""), line(33, 10, 0x100), line(33, 11, 0x104),
            block(5, named("inc.h"), concat({nn(34, ""), line(34, 1, 0x108)})),
            after_include}));
        Bytes expected = concat({empty_bb1(), block(3, bb3_head("mod", 32, 0, 0, 2), {}), bb5,
                                 bb10("mod")});
        EXPECT_BYTES(expected, run_debug(syms, 1, strict)) << "strict " << strict;
    }
}

TEST(GenerateTest, IncludeOfTheSourceFileItselfOpensNoBlock)
{
    // A 0x1D 0x56 pair naming the module's own source opens no block but
    // forgets the name, so a second such pair opens a nested BB5. Two lone
    // 0x56 records close both blocks; the end of pass 3 then finds none open.
    auto syms = module_start() + std::vector<Sym>{
        {LINE, "", 1, 0}, {INCLUDE, "mod.c"}, {INCLUDEEND, ""}, {LINE, "", 2, 4},
        {INCLUDE, "mod.c"}, {INCLUDEEND, ""}, {LINE, "", 3, 8}, {INCLUDEEND, ""},
        {INCLUDEEND, ""}};
    Bytes bb5 = block(5, named("mod.c"), concat({
        nn(33, ""), line(33, 1, 0), line(33, 2, 4),
        block(5, named("mod.c"), concat({nn(34, ""), line(34, 3, 8)}))}));
    Bytes expected = concat({empty_bb1(), block(3, bb3_head("mod", 32, 0, 0, 2), {}), bb5,
                             Bytes{0xF9}, bb10("mod")});
    std::string printed;
    EXPECT_BYTES(expected, run_debug_capture(syms, printed));
    EXPECT_EQ(printed, "Warning: invalid BB5 block nesting\n");
}

TEST(GenerateTest, Language2LinesAfterProcedureStarts)
{
    // Outer procedure at 0x100 holding an inner one at 0x200. The first line
    // after each procedure start, and the first line of the outer procedure
    // after the inner one ends, get a line record before them: line - 1 at
    // the start address of the procedure they are in.
    auto syms = module_start() + std::vector<Sym>{
        {LANGUAGE, "", 0, 2},
        {PROC, "outer", 0, 0x100}, {PROCATTR, ""}, {LINE, "", 5, 0x104},
        {PROC, "inner", 0, 0x200}, {PROCATTR, ""}, {LINE, "", 20, 0x204},
        {PROCEND, "", 0, 0x210}, {LINE, "", 8, 0x110}, {LINE, "", 9, 0x114},
        {PROCEND, "", 0, 0x120}};
    // Types: outer x at level 0 (0x40), inner at level 1 (0x60); both with
    // an empty parameter list "ii" 0, level.
    Bytes bb1 = block(1, named("mod"), concat({
        ty(256, 32, "outer", 'x'), Enc().num(0x40).num(0).num(0).num(0).num(0).num(0).b,
        ty(257, 33, "inner", 'x'), Enc().num(0x60).num(0).num(0).num(0).num(0).num(1).b}));
    Bytes inner = block(6, Enc().str("inner").num(0).num(257).num(0x200).b, {},
                        Enc().num(0x20F).b);
    Bytes outer = block(6, Enc().str("outer").num(0).num(256).num(0x100).b, inner,
                        Enc().num(0x11F).b);
    Bytes bb5 = block(5, named("mod.c"), concat({
        nn(35, ""), line(35, 4, 0x100), line(35, 5, 0x104),
        line(35, 19, 0x200), line(35, 20, 0x204),
        line(35, 7, 0x100), line(35, 8, 0x110), line(35, 9, 0x114)}));
    Bytes expected = concat({bb1, block(3, bb3_head("mod", 34, 0, 1, 2), outer), bb5,
                             bb10("mod")});
    EXPECT_BYTES(expected, run_debug(syms, TARGET_68000));
}

TEST(GenerateTest, ThirtyThirdBlockKeepsSizeZero)
{
    std::vector<Sym> syms = module_start();
    for (int i = 0; i < 32; i++)
        syms.push_back({BLOCK, "", 0, 0x10});
    for (int i = 0; i < 32; i++)
        syms.push_back({BLOCKEND, "", 0, 0x20});
    // BB3 is the first open block, the 32nd lexical block the 33rd.
    Bytes nested;
    for (int depth = 33; depth >= 2; depth--)
        nested = block(6, Enc().str("").num(0).num(0).num(0x10).b, nested, Enc().num(0x1F).b,
                       depth <= GEN_MAX_BLOCKS);
    Bytes expected = concat({empty_bb1(), block(3, bb3_head("mod", 32, 0, 0, 2), nested),
                             bb10("mod")});
    std::string printed;
    EXPECT_BYTES(expected, run_debug_capture(syms, printed));
    EXPECT_EQ(printed, "Warning: BB6 blocks nested too deep: blocksize set to 0\n");
}

TEST(GenerateTest, BlockSizeIsPatchedInPlace)
{
    std::string path = temp_path("patch.ieee");
    env_state = EnvState{};
    out_init(path.c_str());
    gen_reset();
    for (int i = 0; i < 0x100; i++)
        out_rec("b", 0x11);
    outname rec{};
    gen_block(rec);  // F8 06 L "" 0 0 0: 11 bytes
    while (out_filepos() < 0x136)
        out_rec("b", 0x22);
    gen_be(6);       // F9 at 0x136: the block ends at 0x137
    out_rec("b", 0x33);
    out_close();
    Bytes b = read_file(path);
    std::remove(path.c_str());
    ASSERT_EQ(b.size(), 0x138u);
    EXPECT_BYTES(Bytes({0xF8, 0x06, 0x84, 0x00, 0x00, 0x00, 0x37}), Bytes(&b[0x100], &b[0x107]));
    EXPECT_EQ(b[0x136], 0xF9);
    EXPECT_EQ(b[0x137], 0x33);
}

TEST(GenerateTest, BlockEndWithoutOpenBlock)
{
    std::string path = temp_path("nesting.ieee");
    env_state = EnvState{};
    out_init(path.c_str());
    gen_reset();
    testing::internal::CaptureStdout();
    gen_be(5);
    std::string printed = testing::internal::GetCapturedStdout();
    out_close();
    EXPECT_EQ(printed, "Warning: invalid BB5 block nesting\n");
    EXPECT_BYTES(Bytes{0xF9}, read_file(path));
    std::remove(path.c_str());
}

}  // namespace
