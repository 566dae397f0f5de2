// grammar.cpp - the makefile reader and the rule table.
//
// Each read (a makefile, an included file) keeps its own conditional state and its
// own pending rule: the targets, dependencies and commands collected since its last
// rule line. A rule is entered into the table when the next rule or macro line, or
// the end of the file, shows that it is complete.
#include "grammar.h"

#include <cstdlib>
#include <cstring>
#include <functional>

#include "macro.h"
#include "runstate.h"
#include "token.h"

RuleTable rules;
Target *suffix_target = nullptr;

namespace {

uint32_t name_hash(std::string_view name)
{
    size_t h = std::hash<std::string_view>{}(name);
    return static_cast<uint32_t>(h ^ (static_cast<uint64_t>(h) >> 32));
}

// The slot that holds name, or the empty slot where it would go.
FileRec *&index_slot(NameIndex &index, std::string_view name, uint32_t hash)
{
    size_t mask = index.slots.size() - 1;
    size_t i = hash & mask;
    while (FileRec *r = index.slots[i]) {
        if (r->hash == hash && r->name == name)
            break;
        i = (i + 1) & mask;
    }
    return index.slots[i];
}

void index_grow(NameIndex &index)
{
    std::vector<FileRec *> old;
    old.swap(index.slots);
    index.slots.assign(old.empty() ? 1024 : old.size() * 2, nullptr);
    size_t mask = index.slots.size() - 1;
    for (FileRec *r : old) {
        if (!r)
            continue;
        size_t i = r->hash & mask;
        while (index.slots[i])
            i = (i + 1) & mask;
        index.slots[i] = r;
    }
}

} // namespace

FileRec *find_file(std::string_view name)
{
    NameIndex &index = rules.file_index;
    if (index.used == 0)
        return nullptr;
    return index_slot(index, name, name_hash(name));
}

FileRec *add_file(std::string_view name)
{
    NameIndex &index = rules.file_index;
    if ((index.used + 1) * 2 > index.slots.size())
        index_grow(index);
    uint32_t hash = name_hash(name);
    FileRec *&slot = index_slot(index, name, hash);
    if (slot)
        return slot;
    rules.files.push_back(FileRec{});
    FileRec *f = &rules.files.back();
    f->name.assign(name);
    f->hash = hash;
    slot = f;
    ++index.used;
    return f;
}

Target *find_target(std::string_view name)
{
    FileRec *f = find_file(name);
    return f ? f->target : nullptr;
}

Target *add_target(std::string_view name)
{
    FileRec *f = add_file(name);
    if (!f->target) {
        rules.targets.push_back(Target{});
        f->target = &rules.targets.back();
        f->target->file = f;
    }
    return f->target;
}

Command *parse_command(const std::string &line)
{
    size_t p = 0;
    while (p < line.size() && is_blank(line[p]))
        ++p;
    Command c;
    for (; p < line.size(); ++p) {
        if (line[p] == '@')
            c.silent = true;
        else if (line[p] == '-')
            c.ignore = true;
        else if (line[p] == '+')
            c.shell = true;
        else
            break;
    }
    c.text = line.substr(p);
    rules.commands.push_back(std::move(c));
    return &rules.commands.back();
}

void enter_rule(const std::vector<Target *> &targets, const std::vector<FileRec *> &deps,
                const std::vector<Command *> &commands)
{
    for (Target *t : targets) {
        const std::string &name = t->name();
        if (name[0] == '.') {
            if (name == ".SILENT")
                run.opt.s = true;
            else if (name == ".IGNORE")
                run.opt.i = true;
            else if (name == ".SUFFIXES")
                suffix_target = t;
            if (deps.empty() && name != ".PRECIOUS")
                t->deps.clear();
            if (!commands.empty())
                t->commands.clear();
        }
        t->deps.insert(t->deps.end(), deps.begin(), deps.end());
        if (!t->commands.empty() && !commands.empty())
            fatal(1, "Too many rules defined for target " + name);
        t->commands.insert(t->commands.end(), commands.begin(), commands.end());
    }
}

namespace {

struct PendingRule {
    bool active = false;
    std::vector<Target *> targets;
    std::vector<FileRec *> deps;
    std::vector<Command *> commands;
};

// The state of one read: conditionals as two bit stacks and the pending rule.
struct ReadState {
    uint16_t skip = 0, taken = 0;
    int depth = 0;
    PendingRule pending;
};

constexpr int MAX_CONDITIONAL_DEPTH = 6;

void flush_pending(ReadState &rs)
{
    PendingRule &p = rs.pending;
    if (p.active)
        enter_rule(p.targets, p.deps, p.commands);
    // emptied, not freed: the next rule reuses the lists
    p.active = false;
    p.targets.clear();
    p.deps.clear();
    p.commands.clear();
}

// True when line (leading blanks skipped) starts with word followed by a blank, or
// by the end of the line when end_ok is set.
bool is_directive(std::string_view line, std::string_view word, bool end_ok)
{
    if (line.substr(0, word.size()) != word)
        return false;
    if (line.size() == word.size())
        return end_ok;
    return is_blank(line[word.size()]);
}

std::string after_keyword(std::string_view line, size_t len)
{
    size_t p = len;
    while (p < line.size() && is_blank(line[p]))
        ++p;
    return std::string(line.substr(p));
}

// The macro name of an ifdef or export line: the expanded argument up to its first blank.
std::string directive_name(std::string_view rest, const char *message)
{
    std::string text = expand(std::string(rest));
    if (text.empty() || is_blank(text[0]))
        fatal(1, message);
    size_t b = 0;
    while (b < text.size() && !is_blank(text[b]))
        ++b;
    return text.substr(0, b);
}

void conditional(ReadState &rs, std::string_view rest, bool ifdef)
{
    if (++rs.depth > MAX_CONDITIONAL_DEPTH)
        fatal(1, "ifdef/ifndef: nesting too deep");
    if (rs.skip & 1) {
        rs.skip = static_cast<uint16_t>(rs.skip << 1 | 1);
        rs.taken = static_cast<uint16_t>(rs.taken << 1 | 1);
        return;
    }
    std::string name = directive_name(rest, "ifdef: missing or invalid macro name");
    rs.skip = static_cast<uint16_t>(rs.skip << 1);
    rs.taken = static_cast<uint16_t>(rs.taken << 1);
    bool defined = lookup_macro(name)->value.has_value();
    if (defined == ifdef)
        rs.taken |= 1;
    else
        rs.skip |= 1;
}

// Makefiles open at once: the one being read and every include it lies inside. One more
// include fails as an open does when the system has no file handles left, so a file
// that includes itself ends with "cannot open" instead of using up every handle.
constexpr int MAX_OPEN_MAKEFILES = 1000;

struct IncludeState {
    int open = 0; // includes being read right now
};
IncludeState includes;

void include_file(std::string_view rest)
{
    std::string name = expand(std::string(rest));
    if (name.empty())
        fatal(1, "include: requires a pathname");
    std::FILE *f = includes.open + 1 < MAX_OPEN_MAKEFILES ? std::fopen(name.c_str(), "r") : nullptr;
    if (!f)
        fatal(1, "cannot open " + name);
    DiagState saved = diag;
    ++includes.open;
    read_makefile(f, name);
    --includes.open;
    diag = saved;
}

void export_macro(std::string_view rest)
{
    std::string name = directive_name(rest, "export: missing or invalid macro name");
    Macro *m = lookup_macro(name);
    std::string value = m->value.value_or("");
    ++m->in_use;
    std::string expanded = expand(value);
    --m->in_use;
    setenv(name.c_str(), expanded.c_str(), 1);
}

// Cuts a comment: the first '#' outside a quoted part ends the line, with the blanks before it.
void cut_comment(std::string &line)
{
    for (size_t p = 0; (p = line.find_first_of("#\"'", p)) != std::string::npos;) {
        if (line[p] == '#') {
            line.resize(p);
            while (!line.empty() && is_blank(line.back()))
                line.pop_back();
            return;
        }
        p = skip_quoted(line, p);
        if (p < line.size())
            ++p;
    }
}

// The position of the ':' that ends the target list in word, or npos. A drive name
// ("C:") is passed over only when a second ':' follows in the word.
size_t target_colon(std::string_view word)
{
    size_t c = word.find(':');
    if (c == 1 && is_letter(word[0])) {
        size_t next = word.find(':', 2);
        if (next != std::string_view::npos)
            c = next;
    }
    return c;
}

void note_default(const std::string &name)
{
    if (!rules.has_default && name[0] != '.') {
        rules.default_target = name;
        rules.has_default = true;
    }
}

void rule_line(ReadState &rs, const std::string &line)
{
    size_t semi = line.find(';');
    std::string text = semi == std::string::npos
                           ? expand(line)
                           : expand(line.substr(0, semi)) + line.substr(semi);
    PendingRule &rule = rs.pending; // empty: the line before flushed it
    rule.active = true;
    WordScan scan{text};
    Word w;
    bool colon_seen = false;
    while (next_word(scan, w)) {
        size_t c = target_colon(w.text);
        std::string_view name = c == std::string_view::npos ? w.text : w.text.substr(0, c);
        if (!name.empty()) {
            rule.targets.push_back(add_target(name));
            note_default(rule.targets.back()->name());
        }
        if (c != std::string_view::npos) {
            colon_seen = true;
            // the text after the ':' in the same word is the first dependency
            if (c + 1 < w.text.size())
                scan.pos = w.start + c + 1;
            break;
        }
    }
    if (!colon_seen)
        fatal(-1, "Unexpected end of line seen");
    while (next_word(scan, w)) {
        size_t s = w.text.find(';');
        if (s == std::string_view::npos) {
            rule.deps.push_back(add_file(w.text));
            continue;
        }
        if (s > 0)
            rule.deps.push_back(add_file(w.text.substr(0, s)));
        rule.commands.push_back(parse_command(text.substr(w.start + s + 1)));
        break;
    }
}

// Handles line when it is a directive (every one begins with 'i' or 'e'); false when it is
// none. In a skipped part every line counts as handled.
bool directive_line(ReadState &rs, std::string_view line)
{
    if (is_directive(line, "ifdef", false)) {
        conditional(rs, after_keyword(line, 5), true);
        return true;
    }
    if (is_directive(line, "ifndef", false)) {
        conditional(rs, after_keyword(line, 6), false);
        return true;
    }
    if (is_directive(line, "else", true)) {
        if (rs.depth == 0)
            fatal(1, "else: too much else");
        if (rs.taken & 1)
            rs.skip |= 1;
        else
            rs.skip &= static_cast<uint16_t>(~1u);
        return true;
    }
    if (is_directive(line, "endif", true)) {
        if (--rs.depth < 0)
            fatal(1, "endif: too much endif");
        rs.skip = static_cast<uint16_t>(rs.skip >> 1);
        rs.taken = static_cast<uint16_t>(rs.taken >> 1);
        return true;
    }
    if (rs.skip & 1)
        return true;
    if (is_directive(line, "include", false)) {
        include_file(after_keyword(line, 7));
        return true;
    }
    if (is_directive(line, "export", false)) {
        export_macro(after_keyword(line, 6));
        return true;
    }
    return false;
}

void handle_line(ReadState &rs, const std::string &raw)
{
    size_t lead = 0;
    while (lead < raw.size() && is_blank(raw[lead]))
        ++lead;
    std::string_view line(raw);
    line.remove_prefix(lead);
    if (line.empty() || line[0] == '#')
        return;
    if (line[0] == 'i' || line[0] == 'e')
        if (directive_line(rs, line))
            return;
    if (rs.skip & 1)
        return;
    if (run.opt.print_lines)
        std::printf("%s\n", raw.c_str());
    if (lead > 0) {
        if (!rs.pending.active)
            fatal(1, "rules must be after target");
        std::string cmd(line);
        cut_comment(cmd);
        rs.pending.commands.push_back(parse_command(cmd));
        return;
    }
    std::string text(line);
    cut_comment(text);
    flush_pending(rs);
    if (text.find('=') != std::string::npos)
        macro_line(text);
    else
        rule_line(rs, text);
}

} // namespace

int read_makefile(std::FILE *f, const std::string &name)
{
    if (!f)
        return 0;
    if (run.opt.print_lines)
        std::printf(">>>>>>>>>>>>>> Reading %s\n", name.c_str());
    DiagState outer = diag;
    diag.makefile = name;
    diag.line = 0;
    ReadState rs;
    std::string line;
    while (read_line(f, line))
        handle_line(rs, line);
    if (std::ferror(f)) {
        // A read error (a directory opens, then cannot be read) is no end of the file.
        check_interrupt();
        diag = outer;
        fatal(1, "cannot read " + name);
    }
    if (rs.depth > 0)
        fatal(1, "missing endif");
    flush_pending(rs);
    std::fclose(f);
    diag.line = -1;
    if (run.opt.print_lines)
        std::printf(">>>>>>>>>>>>>> End of  %s\n", name.c_str());
    return 1;
}
