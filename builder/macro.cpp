// macro.cpp - the macro table, macro lines, "$" expansion and the built-in
// functions match, separate, protect and exist.
//
// Values are stored unexpanded and expanded each time they are used; while a value
// is expanded its record is marked in use, so a macro that refers to itself through
// others is reported as a loop instead of recursing for ever. A reference to the
// macro being defined is the one exception: it is replaced at once by the current
// value, which is what lets "X = $(X) more" append.
#include "macro.h"

#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <unistd.h>
#include <vector>

#include "platform.h"
#include "runstate.h"
#include "token.h"

namespace {

// The vector owns the records and the map points at the newest one for each name. Holding them by
// unique_ptr keeps their addresses fixed while the vector grows, which the map, the older links
// and callers of lookup_macro rely on.
struct MacroTable {
    std::vector<std::unique_ptr<Macro>> records;       // creation order; the newest last
    std::unordered_map<std::string, Macro *> newest;   // name -> its newest record
    int level = 0;
};
MacroTable table;

// Counts the unexpanded text between the outer brackets: 96 characters pass, 97 fail.
constexpr size_t MAX_REFERENCE = 96; // characters of one reference text
// Includes the outermost bracket, so the 33rd open level is refused.
constexpr size_t MAX_NESTING = 32;   // "$(" levels open at once

// Adds a record even when the name already has one; the previous record becomes its older link and
// comes back when macro_pop_level drops this one.
Macro *new_record(const std::string &name, bool protect)
{
    auto r = std::make_unique<Macro>();
    r->name = name;
    r->protect = protect;
    r->level = table.level;
    auto it = table.newest.find(name);
    r->older = it == table.newest.end() ? nullptr : it->second;
    Macro *p = r.get();
    table.newest[name] = p;
    table.records.push_back(std::move(r));
    return p;
}

} // namespace

// Finds or creates, so merely mentioning an unknown name leaves a record at the current level,
// filled from the environment if the variable exists. The loop check sits here, so defining a
// macro while it is being expanded is fatal as well. The protect argument matters only for a new
// record.
Macro *lookup_macro(const std::string &name, bool protect)
{
    auto it = table.newest.find(name);
    if (it != table.newest.end()) {
        if (it->second->in_use != 0)
            fatal(1, "Loop detected while expanding " + name);
        return it->second;
    }
    Macro *r = new_record(name, protect);
    if (const char *env = std::getenv(name.c_str())) {
        r->value = env;
        // Protection makes define_macro ignore ordinary definitions, so with this option the
        // environment's value wins over the makefile's.
        if (run.opt.e)
            r->protect = true;
    }
    return r;
}

void define_macro(const std::string &name, const std::string &value, bool protect)
{
    Macro *r = lookup_macro(name, protect);
    // An unprotected definition of a protected macro is dropped silently; a protected one replaces
    // it.
    if (r->protect && !protect)
        return;
    // With X = 1 at level 0, setting X = 2 at level 1 adds a second record, and popping the level
    // makes X read 1 again. Writing into the found record would change the caller's value for
    // good.
    if (r->level < table.level)
        r = new_record(name, r->protect); // shadow the caller's record
    r->value = value;
    r->protect = protect;
}

// Handles both = and +=. The name is expanded first, because expanding the value needs the
// finished name to recognise references to the macro itself. Returns 1 whenever it returns.
int macro_line(const std::string &line, bool protect)
{
    size_t e = line.find('=');
    if (e == std::string::npos || e == 0 || line.compare(0, 2, "+=") == 0)
        fatal(1, "Badly formed macro");
    size_t name_end = e;
    for (size_t i = 0; i < e; ++i)
        if (is_blank(line[i])) {
            name_end = i;
            break;
        }
    bool append = line[e - 1] == '+';
    // In X+=b no blank ends the name before the plus, so name_end moves from 2 to 1. In X += b the
    // blank has already stopped it at 1.
    if (append && name_end == e)
        --name_end;
    size_t v = e + 1;
    while (v < line.size() && is_blank(line[v]))
        ++v;
    std::string name = expand(line.substr(0, name_end));
    if (name.empty())
        fatal(1, "Badly formed macro");
    std::string value = expand(line.substr(v), &name);
    // With X holding a, X += b stores a b; an unset macro gets just b, without a leading space.
    // The old value may come from the environment or a caller's level, and define_macro then
    // shadows the latter.
    if (append) {
        Macro *r = lookup_macro(name, protect);
        if (r->value)
            value = *r->value + " " + value;
    }
    define_macro(name, value, protect);
    return 1;
}

// ---- built-in functions ------------------------------------------------------

namespace {

std::string join_words(const std::vector<std::string> &w, size_t from, const std::string &sep)
{
    std::string out;
    for (size_t i = from; i < w.size(); ++i) {
        if (i > from)
            out += sep;
        out += w[i];
    }
    return out;
}

// The text of ref after its first n words (from the next word on, blanks between
// words kept); empty when there is nothing more.
std::string rest_after_words(const std::string &ref, size_t n)
{
    WordScan scan{ref};
    Word w;
    for (size_t i = 0; i < n; ++i)
        if (!next_word(scan, w))
            return "";
    size_t p = scan.pos;
    while (p < ref.size() && is_blank(ref[p]))
        ++p;
    return ref.substr(p);
}

// w[0] is the function's own name and w[1] the suffix, compared exactly with the text from each
// word's last dot. Suffix .obj with a.obj b.c d.obj gives a.obj d.obj.
std::string fn_match(const std::vector<std::string> &w)
{
    if (w.size() < 2 || w[1][0] != '.')
        fatal(1, "match: first argument (suffix) is missing");
    std::string out;
    for (size_t i = 2; i < w.size(); ++i) {
        size_t dot = w[i].rfind('.');
        if (dot == std::string::npos || w[i].compare(dot, std::string::npos, w[1]) != 0)
            continue;
        if (!out.empty())
            out += ' ';
        out += w[i];
    }
    return out;
}

bool is_octal(char c) { return c >= '0' && c <= '7'; }

// A separator written in double quotes: quotes dropped, \n \t \ooo and \c replaced.
std::string unescape_separator(const std::string &arg)
{
    std::string s;
    for (char c : arg)
        if (c != '"')
            s += c;
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        char c = s[++i];
        if (c == 'n') {
            out += '\n';
        } else if (c == 't') {
            out += '\t';
        } else if (is_octal(c)) {
            int v = 0;
            // Takes up to three octal digits: \101 gives 1*64 + 0*8 + 1 = 65. The loop stops one
            // past the last digit, so the index steps back for the outer loop's own increment. The
            // mask keeps the low eight bits, turning \777 (511) into 255.
            for (int k = 0; k < 3 && i < s.size() && is_octal(s[i]); ++k, ++i)
                v = v * 8 + (s[i] - '0');
            --i;
            out += static_cast<char>(v & 0xff);
        } else {
            out += c;
        }
    }
    return out;
}

std::string fn_separate(const std::vector<std::string> &w)
{
    if (w.size() < 2)
        fatal(1, "separate: first argument (separator) is missing");
    // The length is that of the argument as written, with quotes and escapes counted.
    if (w[1].size() > 81)
        fatal(1, "separate: first argument too long");
    // Without an opening double quote the separator is used literally, so \n stays two characters.
    std::string sep = w[1][0] == '"' ? unescape_separator(w[1]) : w[1];
    return join_words(w, 2, sep);
}

std::string fn_protect(const std::string &ref)
{
    std::string arg = rest_after_words(ref, 1);
    // A single quote makes the argument be wrapped but is not escaped itself; only double quotes
    // and backslashes get a backslash in front.
    if (arg.find_first_of(" '\"\\") == std::string::npos)
        return arg;
    std::string out = "\"";
    for (char c : arg) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string fn_exist(const std::string &ref, const std::vector<std::string> &w)
{
    if (w.size() < 2)
        fatal(1, "exist: first argument (file name) is missing");
    // Tested before the second argument is looked for, so leaving that out is an error only when
    // the file exists.
    if (access(w[1].c_str(), F_OK) != 0)
        return "";
    std::string rest = rest_after_words(ref, 2);
    if (rest.empty())
        fatal(1, "exist: second argument is missing");
    return rest;
}

// Gets text whose inner references are already expanded, so a function name or its arguments may
// come from macros. Text of blanks alone gives an empty result.
std::string call_function(const std::string &ref)
{
    std::vector<std::string> w = split_words(ref);
    if (w.empty())
        return "";
    const std::string &name = w[0];
    if (name == "match")
        return fn_match(w);
    if (name == "separate")
        return fn_separate(w);
    if (name == "protect")
        return fn_protect(ref);
    if (name == "exist")
        return fn_exist(ref, w);
    fatal(1, "Unknown function: " + name);
    return "";
}

// The value of macro name, expanded when it holds a reference.
std::string macro_value(const std::string &name, const std::string *defining)
{
    Macro *r = lookup_macro(name);
    if (!r->value)
        return "";
    const std::string &v = *r->value;
    // Besides saving work, the length test lets a value that is a single $ through as it stands;
    // expand would stop on it as an incomplete reference.
    if (v.size() <= 1 || v.find('$') == std::string::npos)
        return v;
    // Each macro inside a macro's value recurses through expand and back here, so the stack is
    // checked before going deeper.
    if (platform_stack_short())
        fatal(1, "Macro/function nesting too deep: " + name);
    std::string copy = v; // the record may be redefined while its value is expanded
    // While the count is above zero, lookup_macro reports any new reference to this name as a
    // loop.
    ++r->in_use;
    std::string out = expand(copy, defining);
    --r->in_use;
    return out;
}

// One complete reference: a function call, a reference kept for later, or a value.
void expand_reference(const std::string &ref, char open, const std::string *defining,
                      std::string &out)
{
    char close = open == '(' ? ')' : '}';
    // A blank anywhere in the reference makes it a function call instead of a macro name.
    if (ref.find_first_of(" \t") != std::string::npos) {
        std::string r = ref.find('$') != std::string::npos ? expand(ref, defining) : ref;
        // During a definition the call is written back rather than run, with only the macro's own
        // references filled in. If X is a.c, defining X as $(match .c $(X) $(Y)) stores $(match .c
        // a.c $(Y)).
        if (defining)
            out += open == 0 ? "$" + r : std::string("$") + open + r + close;
        else
            out += call_function(r);
        return;
    }
    if (defining && ref != *defining) {
        if (open == 0)
            out += "$" + ref;
        else
            out += std::string("$") + open + ref + close;
        return;
    }
    // A name may be built from other macros: with B set to 1, $(A$(B)) reads macro A1.
    bool nested = open != 0 && ref.find('$') != std::string::npos;
    std::string name = nested ? expand(ref, defining) : ref;
    out += macro_value(name, defining);
}

} // namespace

// Copies plain text and hands each complete reference to expand_reference. A null defining expands
// everything; otherwise references to other macros stay in the result for later.
std::string expand(const std::string &text, const std::string *defining)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0, n = text.size();
    while (i < n) {
        size_t dollar = text.find('$', i);
        if (dollar == std::string::npos) {
            out.append(text, i, std::string::npos);
            break;
        }
        out.append(text, i, dollar - i);
        i = dollar + 1;
        if (i >= n)
            fatal(1, "syntax error, incomplete macro.");
        char open = text[i++];
        // Without a bracket the name is exactly one character. $$ has no case of its own here: it
        // refers to a macro named $.
        if (open != '(' && open != '{') {
            expand_reference(std::string(1, open), 0, defining, out);
            continue;
        }
        // A stack of the closing characters still awaited. Only the innermost one closes a level,
        // and a bracket without $ before it opens none, so $(f (x)) ends at its first closing
        // bracket.
        std::vector<char> closers{open == '(' ? ')' : '}'};
        std::string ref;
        bool done = false;
        while (i < n) {
            if (ref.size() > MAX_REFERENCE)
                fatal(1, "Macro too long: " + ref);
            char d = text[i];
            if (d == closers.back()) {
                closers.pop_back();
                ++i;
                if (closers.empty()) {
                    done = true;
                    break;
                }
                ref += d;
                continue;
            }
            if (d == '$' && i + 1 < n && (text[i + 1] == '(' || text[i + 1] == '{')) {
                if (closers.size() >= MAX_NESTING)
                    fatal(1, "Macro/function nesting too deep: " + ref);
                closers.push_back(text[i + 1] == '(' ? ')' : '}');
                ref += d;
                ++i;
                if (ref.size() > MAX_REFERENCE)
                    fatal(1, "Macro too long: " + ref);
                ref += text[i++];
                continue;
            }
            ref += d;
            ++i;
        }
        if (!done)
            fatal(1, "Improper macro.\n" + out);
        expand_reference(ref, open, defining, out);
    }
    return out;
}

// The returned record count is the mark for the matching macro_pop_level; levels must be popped in
// the reverse order of pushing.
size_t macro_push_level()
{
    ++table.level;
    return table.records.size();
}

void macro_pop_level(size_t mark)
{
    // Goes from newest to oldest, so when a name has several records above the mark, each older
    // link still points at a live record. A name first met in the nested run has no older record
    // and leaves the map.
    while (table.records.size() > mark) {
        Macro *r = table.records.back().get();
        if (r->older)
            table.newest[r->name] = r->older;
        else
            table.newest.erase(r->name);
        table.records.pop_back();
    }
    --table.level;
}

int macro_level() { return table.level; }
