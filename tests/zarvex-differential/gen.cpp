// gen.cpp - zgen SEED COUNT DIR: writes COUNT random macro sources DIR/s0000.a51 ... for the
// differential test of the preprocessor's text copier.
//
// Every source is drawn from its own std::mt19937, seeded from SEED and the source's number, so
// a source can be made again from those two numbers alone. A source defines a few user macros
// with call patterns of many shapes and bodies full of parameter references, then calls them at
// source level with plain and awkward arguments, mixed with assembly text, '$' lines, include
// lines naming inc.a51 (the test script writes that file), SET variables and metacharacter
// changes. The aim is the places where the copier's shortcuts and the grammar could part ways:
// what follows a reference, names near the 31-character limit, names that are also symbols,
// arguments with parentheses, newlines, comments, escapes or NUL bytes, calls across the end of
// a line piece or of the input. Loops are bounded so that runs end.
//
// The copier's block paths get sources of their own kind too: runs of plain lines (with and
// without the metacharacter, '$' lines and include controls among them, carriage returns, form
// feeds and NUL bytes, lines at the 255-byte piece limit, now and then more than the reader's
// 64 KiB buffer), and bodies made of plain text and parameter references only (references at the
// start, in the middle and at the end, next to each other and behind newlines), which a simple
// call writes out without reading them back, beside bodies with calls in them.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

std::mt19937 rng;

int pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
bool chance(int percent) { return pick(100) < percent; }
template <typename T> const T &one_of(const std::vector<T> &v) { return v[static_cast<size_t>(pick(static_cast<int>(v.size())))]; }

std::string lower(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// A name as a call writes it: mostly as defined, sometimes in lower or mixed case.
std::string spelled(const std::string &name)
{
    if (chance(15))
        return lower(name);
    if (chance(5) && name.size() > 1)
        return lower(name.substr(0, 1)) + name.substr(1);
    return name;
}

std::string long_name(size_t length, char first)
{
    std::string s(1, first);
    while (s.size() < length)
        s += static_cast<char>('A' + pick(26));
    return s;
}

// One user macro: its name, pattern shape, parameter and local names.
struct Macro {
    std::string name;
    int shape = 0;
    std::vector<std::string> params;
    std::vector<std::string> locals;
};

// The state of the source being written.
struct Source {
    std::string text;
    char meta = '%';
    std::vector<Macro> macros;
    std::vector<std::string> variables;   // names given to SET
    std::string name30, name31, name32;   // long names shared by patterns and references
};
Source src;

std::string m() { return std::string(1, src.meta); }

const int shape_count = 12;
// Parameters each pattern shape has.
int shape_params(int shape)
{
    static const int counts[shape_count] = {2, 1, 3, 1, 2, 2, 0, 2, 2, 1, 1, 2};
    return counts[shape];
}

std::string parameter_name()
{
    static const std::vector<std::string> plain = {"A", "B", "C", "X", "Y", "N", "P1", "Q_", "?Z", "ARG", "a", "b", "x", "Arg"};
    static const std::vector<std::string> keywords = {"LEN", "IF", "FI", "THEN", "ELSE", "LOCAL", "EVAL", "SET", "EXIT", "EQS", "len"};
    switch (pick(10)) {
    case 0: case 1: return one_of(keywords);
    case 2: return src.macros.empty() ? "M" : spelled(one_of(src.macros).name);
    case 3: return src.variables.empty() ? "V" : one_of(src.variables);
    case 4: return one_of(std::vector<std::string>{src.name30, src.name31, src.name32});
    default: return one_of(plain);
    }
}

std::string macro_name(size_t index)
{
    static const std::vector<std::string> names = {"ADD", "MOVE", "PAIR", "LD", "NOP", "WRAP", "Q", "M_2", "?M", "CAT"};
    if (chance(8))
        return one_of(std::vector<std::string>{src.name30, src.name31, src.name32});
    return names[(index + static_cast<size_t>(pick(3)) * 3) % names.size()] + std::to_string(index);
}

// The pattern as written between "DEFINE(" and the closing parenthesis.
std::string pattern_text(const Macro &mac)
{
    const std::vector<std::string> &p = mac.params;
    const std::string &n = mac.name;
    switch (mac.shape) {
    case 0: return n + "(" + p[0] + "," + p[1] + ")";
    case 1: return n + "(" + p[0] + ")";
    case 2: return n + "(" + p[0] + "," + p[1] + "," + p[2] + ")";
    case 3: return n + "[" + p[0] + "]";
    case 4: return n + " " + p[0] + " @TO " + p[1];
    case 5: return n + " " + p[0] + " " + p[1];
    case 6: return n;
    case 7: return n + ":" + p[0] + ";" + p[1] + "$";
    case 8: return n + "(" + p[0] + ")" + p[1];
    case 9: return n + m() + "(<<)" + p[0] + m() + "(>>)";
    case 10: return n + " " + p[0];
    default: return n + "(" + p[0] + "*" + p[1] + ")";
    }
}

std::string plain_argument()
{
    static const std::vector<std::string> args = {
        "1", "2", "0", "x", "r1", "#5", "abc", "", "", " a ", "a b", "a\tb", "3*4", "a:b", "$", ";x",
        "?q", "_u", "9", "0FFH", "@r0", "'c'", "\"s\"", "-1", "TO", "a.b", "A", "IF", "LEN", "."};
    return one_of(args);
}

std::string macro_call(const Macro &mac, int depth, bool awkward);

// An argument text; awkward ones make the shortcut give way to the grammar, or fail.
std::string argument(int depth, bool awkward)
{
    if (!awkward || chance(45))
        return plain_argument();
    switch (pick(17)) {
    case 0: return "(1,2)";
    case 1: return "f(x)";
    case 2: return "(";
    case 3: return ")";
    case 4: return depth < 2 && !src.macros.empty() ? macro_call(one_of(src.macros), depth + 1, chance(30)) : "y";
    case 5: return "a" + m() + "'note'b";
    case 6: return m() + "1,";
    case 7: return "a\nb";
    case 8: return src.variables.empty() ? m() + "EVAL(1)" : m() + one_of(src.variables);
    case 9: return std::string("n\0l", 3);
    case 10: return std::string(static_cast<size_t>(200 + pick(120)), 'w');
    case 11: return m() + "EVAL(2+3)";
    case 12: return m() + "LEN(abc)";
    case 13: return "  \t ";
    case 14: return m() + "3),(";
    case 15: return chance(50) ? "\fx" : "x\f";
    default: return m();
    }
}

// The blank that separates the arguments of a pattern with blank delimiters.
std::string blank_delimiter(bool awkward)
{
    if (!awkward)
        return " ";
    return one_of(std::vector<std::string>{" ", "  ", "\t", "\n", " \t "});
}

// A call of mac as its pattern wants it; awkward calls may lose or gain delimiters.
std::string macro_call(const Macro &mac, int depth, bool awkward)
{
    std::vector<std::string> a;
    for (int i = 0; i < shape_params(mac.shape); ++i)
        a.push_back(argument(depth, awkward));
    std::string s = m() + spelled(mac.name);
    switch (mac.shape) {
    case 0: s += "(" + a[0] + "," + a[1] + ")"; break;
    case 1: s += "(" + a[0] + ")"; break;
    case 2: s += "(" + a[0] + "," + a[1] + "," + a[2] + ")"; break;
    case 3: s += "[" + a[0] + "]"; break;
    case 4: s += blank_delimiter(awkward) + a[0] + blank_delimiter(awkward) + "TO" + blank_delimiter(awkward) + a[1] + " "; break;
    case 5: s += blank_delimiter(awkward) + a[0] + blank_delimiter(awkward) + a[1] + blank_delimiter(awkward); break;
    case 6: break;
    case 7: s += ":" + a[0] + ";" + a[1] + "$"; break;
    case 8: s += "(" + a[0] + ")" + a[1] + " "; break;
    case 9: s += "<<" + a[0] + ">>"; break;
    case 10: s += blank_delimiter(awkward) + a[0] + blank_delimiter(awkward); break;
    default: s += "(" + a[0] + "*" + a[1] + ")"; break;
    }
    if (awkward && chance(20)) {
        s.pop_back();                       // the last delimiter is missing
    } else if (awkward && chance(15)) {
        s += one_of(std::vector<std::string>{")", ",", "(", ";", "$"});   // one too many
    }
    return s;
}

// What follows a parameter reference in a body.
std::string follower()
{
    static const std::vector<std::string> f = {
        ",", "*", ":", "\n", " ", "\t", "(x)", ")", "$", ";", "x", "7", "?", "_", "", "", "-", ".", "#", "'", "@", "["};
    std::string s = one_of(f);
    if (s.empty() && chance(40))
        return m();                         // another call right after
    if (s == ")")
        return "(" + s;                     // keeps the body balanced: "%A()"
    return s;
}

std::string body_text(const Macro &mac, int depth);

std::string reference_to(const Macro &mac)
{
    if (!mac.params.empty() && (mac.locals.empty() || chance(80)))
        return spelled(one_of(mac.params));
    if (!mac.locals.empty())
        return spelled(one_of(mac.locals));
    // A macro without parameters or locals refers to other names; never to itself, which
    // would call it without end.
    std::string name = parameter_name();
    return lower(name) == lower(mac.name) ? "A" : name;
}

// A bounded call of the macro inside its own body: the count is taken down to 0.
std::string self_call(const Macro &mac)
{
    if (mac.params.empty())
        return "";
    const std::string &p = mac.params[0];
    std::string inner = macro_call(mac, 3, false);
    // the first argument becomes the count taken down by one
    std::string count = m() + "EVAL(" + m() + p + "-1)";
    std::string call = m() + mac.name;
    switch (mac.shape) {
    case 0: call += "(" + count + ",y)"; break;
    case 1: call += "(" + count + ")"; break;
    case 2: call += "(" + count + ",y,z)"; break;
    case 3: call += "[" + count + "]"; break;
    case 7: call += ":" + count + ";y$"; break;
    case 9: call += "<<" + count + ">>"; break;
    default: call = inner; break;        // blank patterns: once, without a count
    }
    return m() + "IF(" + m() + p + " GT 0)THEN(" + call + ")FI";
}

std::string body_piece(const Macro &mac, int depth)
{
    switch (pick(depth > 1 ? 12 : 22)) {
    case 0: case 1: case 2: case 3: case 4: return m() + reference_to(mac) + follower();
    case 5: return one_of(std::vector<std::string>{"mov a,", " ", "\n", "\t", "lab:", "; c\n", "x", "12", "$", "?_", "(t)"});
    case 6: return m() + "*" + reference_to(mac) + follower();
    case 7: return m() + "'comment " + reference_to(mac) + "'";
    case 8: { int n = pick(5); std::string s = m() + std::to_string(n);
              for (int i = 0; i < n; ++i) s += one_of(std::vector<std::string>{"a", ",", " ", "%", "!", "\n", "x"});
              return s; }
    case 9: return m() + "EVAL(" + m() + reference_to(mac) + "+1)";
    case 10: return src.macros.empty() ? "" : macro_call(one_of(src.macros), 2, chance(20));
    case 11: return m() + reference_to(mac);
    case 12: return self_call(mac);
    case 13: return m() + "IF(" + m() + "EQS(" + m() + reference_to(mac) + ",1))THEN(" + body_text(mac, depth + 1) +
                    ")ELSE(" + body_text(mac, depth + 1) + ")FI";
    case 14: return m() + "REPEAT(" + std::to_string(pick(3)) + ")(" + body_text(mac, depth + 1) +
                    (chance(50) ? m() + "EXIT" : "") + body_text(mac, depth + 1) + ")";
    case 15: { std::string p = mac.params.empty() ? "A" : one_of(mac.params);
               return m() + "SET(" + p + ",1)" + m() + p + " "; }
    case 16: { char old = src.meta; std::string s = m() + "METACHAR(!)"; src.meta = '!';
               s += body_text(mac, depth + 1) + m() + "METACHAR(" + std::string(1, old) + ")"; src.meta = old;
               return s; }
    case 17: return m() + "LEN(" + m() + reference_to(mac) + ")";
    case 18: return m() + "SUBSTR(" + m() + reference_to(mac) + ",1,2)";
    case 19: return m() + "EXIT";
    case 20: return m() + "EQS(" + m() + reference_to(mac) + "," + m() + reference_to(mac) + ")";
    default: return m() + "SET(CNT,2)" + m() + "WHILE(" + m() + "CNT GT 0)(w" + m() + "SET(CNT," + m() + "CNT-1))";
    }
}

// A body of plain text and parameter references only: what the copier writes out directly.
std::string plain_body(const Macro &mac)
{
    static const std::vector<std::string> texts = {
        "\tmov\t", ",", "\n", "\n\t", " ", "a", "(x)", ";c", "\tadd\ta,", "#", "x\ny", "\n$d", "$", "\f", "\r", "@"};
    std::string s;
    if (chance(50))
        s += m() + reference_to(mac);                   // at the start
    int pieces = 1 + pick(6);
    for (int i = 0; i < pieces; ++i) {
        s += one_of(texts);
        if (chance(60))
            s += m() + reference_to(mac);
        if (chance(15))
            s += m() + reference_to(mac);               // two in a row
    }
    if (chance(50))
        s += m() + reference_to(mac);                   // at the end
    else if (chance(30))
        s += "\n";
    if (chance(5))
        s += m() + "EVAL(1)";                           // a call after all
    return s;
}

std::string body_text(const Macro &mac, int depth)
{
    if (depth == 0 && !mac.params.empty() && chance(35))
        return plain_body(mac);
    std::string s;
    int pieces = depth == 0 ? 1 + pick(8) : pick(3);
    for (int i = 0; i < pieces; ++i)
        s += body_piece(mac, depth);
    if (depth == 0 && chance(30))
        s += m() + reference_to(mac);       // a reference at the very end of the body
    return s;
}

Macro new_macro()
{
    Macro mac;
    mac.name = macro_name(src.macros.size());
    mac.shape = pick(shape_count);
    for (int i = 0; i < shape_params(mac.shape); ++i)
        mac.params.push_back(parameter_name());
    if (chance(20)) {
        int n = 1 + pick(2);
        for (int i = 0; i < n; ++i)
            mac.locals.push_back(chance(30) ? parameter_name() : "L" + std::to_string(i));
    }
    return mac;
}

std::string definition(const Macro &mac)
{
    std::string s = m() + (chance(85) ? "*" : "") + "DEFINE(" + pattern_text(mac) + ")";
    if (!mac.locals.empty()) {
        s += " LOCAL";
        for (const std::string &l : mac.locals)
            s += " " + l;
    }
    return s + "(" + body_text(mac, 0) + ")";
}

std::string assembly_line()
{
    static const std::vector<std::string> lines = {
        "\tmov a,#1", "loop:\tdjnz r7,loop", "\tnop ; (comment)", "", "\tdb 'x',0", "lab: ds 2", "\tsjmp $", "  x ( y ) z"};
    return one_of(lines);
}

std::string dollar_line()
{
    static const std::vector<std::string> lines = {
        "$NOLIST", "$TITLE(t)", "$INCLUDE (inc.a51)", "$IC(inc.a51)", "$include(inc.a51) ; regs", "$ nothing",
        "$INCLUDE inc.a51", "$INCLUDE(missing.a51)", "$ mod51", "$"};
    return one_of(lines);
}

// A line of padding that puts a call across the end of the reader's 255-character line piece.
std::string long_line()
{
    std::string s(static_cast<size_t>(230 + pick(30)), 'p');
    if (!src.macros.empty())
        s += macro_call(one_of(src.macros), 0, chance(30));
    return s;
}

// A line of a plain run: mostly assembly text, now and then what makes the copier stop.
std::string run_line()
{
    switch (pick(30)) {
    case 0: return "$NOLIST";
    case 1: return "$INCLUDE(inc.a51)";
    case 2: return "\tmov a,#1\r";                  // a carriage return before the newline
    case 3: return "a\rb";                           // one on its own
    case 4: return "\f\tpage";
    case 5: return std::string("x\0y", 3);
    case 6: return std::string(static_cast<size_t>(252 + pick(6)), 'q');   // at the piece limit
    case 7: return "\tsjmp $ ; " + m() + "'c' comment";
    case 8: return src.macros.empty() ? "text" : "pre " + macro_call(one_of(src.macros), 0, false) + " post";
    case 9: return "";
    case 10: return " $ not at the start";
    case 11: return "$ic(inc.a51)";
    default: return "L" + std::to_string(pick(1000)) + ":\tmov\ta,r" + std::to_string(pick(8)) + "\t; plain text";
    }
}

// Several lines of a plain run; now and then so many that they fill more than the reader's buffer.
std::string plain_run()
{
    const int lines = chance(4) ? 1500 + pick(500) : 2 + pick(20);
    std::string s;
    for (int i = 0; i < lines; ++i)
        s += (i ? "\n" : "") + run_line();
    return s;
}

std::string source_line()
{
    switch (pick(27)) {
    case 24: case 25: return plain_run();
    case 26: { std::string s; for (int i = 0; i < 1 + pick(5); ++i) s += (i ? "\n" : "") + (src.macros.empty() ? std::string("x") : macro_call(one_of(src.macros), 0, false)); return s; }
    case 0: case 1: case 2: { Macro mac = new_macro(); std::string d = definition(mac); src.macros.push_back(mac); return d; }
    case 3: case 4: return assembly_line();
    case 5: return dollar_line();
    case 6: return m() + "INCLUDE(inc.a51)";
    case 7: { std::string v = one_of(std::vector<std::string>{"V", "CNT", "A", "LEN0", src.name31});
              src.variables.push_back(v); return m() + "SET(" + v + "," + std::to_string(pick(4)) + ")" + m() + v; }
    case 8: { char old = src.meta; src.meta = old == '%' ? '!' : '%';
              return std::string(1, old) + "METACHAR(" + std::string(1, src.meta) + ")"; }
    case 9: return long_line();
    case 10: return src.macros.empty() ? "" : m() + "REPEAT(2)(" + macro_call(one_of(src.macros), 0, false) + ")";
    case 11: return std::string("\0", 1) + assembly_line();
    case 12: return src.macros.empty() ? "" : "\t" + macro_call(one_of(src.macros), 0, false) + " ; " + macro_call(one_of(src.macros), 0, false);
    case 13: return m() + long_name(static_cast<size_t>(30 + pick(4)), 'N') + "(1)";
    default:
        if (src.macros.empty())
            return assembly_line();
        return macro_call(one_of(src.macros), 0, chance(40));
    }
}

std::string make_source(unsigned seed, unsigned number)
{
    std::seed_seq seq{seed, number};
    rng.seed(seq);
    src = Source();
    src.name30 = long_name(30, 'L');
    src.name31 = long_name(31, 'K');
    src.name32 = long_name(32, 'J');
    int defs = 1 + pick(3);
    for (int i = 0; i < defs; ++i) {
        Macro mac = new_macro();
        src.text += definition(mac) + "\n";
        src.macros.push_back(mac);
    }
    int lines = 8 + pick(30);
    for (int i = 0; i < lines; ++i)
        src.text += source_line() + "\n";
    if (chance(30) && !src.text.empty())
        src.text.pop_back();                // the last line without its newline
    return src.text;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: zgen SEED COUNT DIR\n");
        return 2;
    }
    const unsigned seed = static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10));
    const unsigned count = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
    for (unsigned i = 0; i < count; ++i) {
        char path[4096];
        std::snprintf(path, sizeof path, "%s/s%04u.a51", argv[3], i);
        std::FILE *f = std::fopen(path, "wb");
        if (!f) {
            std::perror(path);
            return 1;
        }
        std::string text = make_source(seed, i);
        bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
        if (std::fclose(f) != 0 || !ok) {
            std::perror(path);
            return 1;
        }
    }
    return 0;
}
