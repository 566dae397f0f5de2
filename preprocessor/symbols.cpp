// symbols.cpp - the symbol table with the keywords, user macros and variables.
//
// The table behaves as one list searched from its head, newest entry first. Each name's entries are
// also chained newest first behind a hash of the name, so a lookup touches only entries of that name.
#include "symbols.h"

#include <cctype>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "diag.h"
#include "grammar.h"
#include "scanner.h"
#include "stacks.h"
#include "tokens.h"

Symbols sym;

namespace {
// The indexes are keyed by views, so that a lookup hashes the name buffer in place instead of
// building a string. A symbol's key views the name of the first entry of that name (entries are
// never freed); a definition's key views a copy kept for the whole run.
std::unordered_map<std::string_view, Symbol *> &symbol_index()
{
    static std::unordered_map<std::string_view, Symbol *> index;
    return index;
}
std::unordered_map<std::string_view, std::vector<Definition *>> &definition_index()
{
    static std::unordered_map<std::string_view, std::vector<Definition *>> index;
    return index;
}
std::string_view kept_key(const std::string &name)
{
    static std::unordered_set<std::string> keys;
    return *keys.insert(name).first;
}
std::string_view name_in_buffer() { return std::string_view(sym.name_buffer); }

struct KeywordRow {
    const char *name;
    int token;
    int argument_delimiter;
    int value;
};

constexpr KeywordRow keyword_table[] = {
    {"HIGH", T_HIGH, 0, HIDEABLE},     {"LOW", T_LOW, 0, HIDEABLE},       {"*", T_TIMES, 0, HIDEABLE},
    {"/", T_DIVIDE, 0, HIDEABLE},      {"MOD", T_MOD, 0, HIDEABLE},       {"SHL", T_SHL, 0, HIDEABLE},
    {"SHR", T_SHR, 0, HIDEABLE},       {"+", T_PLUS, 0, HIDEABLE},        {"-", T_MINUS, 0, HIDEABLE},
    {"EQ", T_EQ, 0, HIDEABLE},         {"NE", T_NE, 0, HIDEABLE},         {"LE", T_LE, 0, HIDEABLE},
    {"LT", T_LT, 0, HIDEABLE},         {"GE", T_GE, 0, HIDEABLE},         {"GT", T_GT, 0, HIDEABLE},
    {"NOT", T_NOT, 0, HIDEABLE},       {"AND", T_AND, 0, HIDEABLE},       {"OR", T_OR, 0, HIDEABLE},
    {"XOR", T_XOR, 0, HIDEABLE},       {"IF", T_IF, ')', 0},              {"THEN", T_THEN, ')', HIDEABLE},
    {"ELSE", T_ELSE, ')', HIDEABLE},   {"FI", T_FI, 0, HIDEABLE},         {"WHILE", T_WHILE, ')', 0},
    {"REPEAT", T_REPEAT, ')', 0},      {"DEFINE", T_DEFINE, ')', 0},      {"LOCAL", T_LOCAL, '(', 0},
    {"METACHAR", T_METACHAR, ')', 0},  {"SET", T_SET, ',', HIDEABLE},     {"EVAL", T_EVAL, ')', 0},
    {"EQS", T_EQS, ',', 0},            {"NES", T_NES, ',', 0},            {"LTS", T_LTS, ',', 0},
    {"LES", T_LES, ',', 0},            {"GTS", T_GTS, ',', 0},            {"GES", T_GES, ',', 0},
    {"LEN", T_LEN, ')', 0},            {"SUBSTR", T_SUBSTR, ',', 0},      {"MATCH", T_MATCH, ')', 0},
    {"EXIT", T_EXIT, ' ', 0},          {"IN", T_IN, ' ', 0},              {"OUT", T_OUT, ')', 0},
    {"INCLUDE", T_INCLUDE, ')', 0},
};

bool is_user_entry(const Symbol *e) { return e->token == T_MACRO_NAME || e->token == T_VARIABLE_NAME; }

bool is_white(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool is_name_char(int c) { return std::isalnum(c) || c == '_' || c == '?'; }

Symbol *find_entry(bool skip_user_names)
{
    auto &index = symbol_index();
    auto it = index.find(name_in_buffer());
    if (it == index.end())
        return nullptr;
    for (Symbol *e = it->second; e; e = e->older_same_name)
        if (!skip_user_names || !is_user_entry(e))
            return e;
    return nullptr;
}

// A new entry hides the older ones of its name: the new variable or macro is put in front.
bool takes_new_entry(const Symbol *e)
{
    if (!e)
        return true;
    if (e->value != HIDEABLE)
        return false;
    return !is_user_entry(e) || (e->token == T_VARIABLE_NAME && e->value_kind == NUMBER_VALUE);
}

void clear_record_of_name()
{
    if (Definition *d = find_definition(sym.name_buffer))
        clear_definition_name(d);
}
} // namespace

void install_keywords()
{
    for (const KeywordRow &row : keyword_table)
        install_symbol(row.name, row.token, row.argument_delimiter, row.value);
}

void normalize_name(const char *text)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    while (*p && is_white(*p))
        ++p;
    int n = 0;
    for (; *p; ++p) {
        if (n == 31) {
            report_error(ERR_PATTERN_TOO_LONG);
            break;
        }
        // Upper case as toupper gives it in the C locale the program runs in.
        sym.name_buffer[n++] = static_cast<char>(*p >= 'a' && *p <= 'z' ? *p - ('a' - 'A') : *p);
    }
    sym.name_buffer[n] = '\0';
}

Symbol *lookup_symbol(const char *text)
{
    normalize_name(text);
    return find_entry(scan.keyword_anywhere);
}

Symbol *lookup_keyword(const char *text)
{
    normalize_name(text);
    return find_entry(true);
}

Symbol *install_symbol(const char *text, int token, int argument_delimiter, int32_t value)
{
    normalize_name(text);
    sym.symbol_generation += 1;
    Symbol *e = new Symbol;
    e->name = sym.name_buffer;
    e->token = token;
    e->argument_delimiter = argument_delimiter;
    e->value = value;
    e->value_kind = NUMBER_VALUE;
    e->next = sym.head;
    sym.head = e;
    auto &index = symbol_index();
    auto it = index.find(e->name);
    if (it == index.end()) {
        index.emplace(std::string_view(e->name), e);
    } else {
        e->older_same_name = it->second;
        it->second = e;
    }
    return e;
}

bool check_identifier()
{
    char *p = sym.name_buffer;
    size_t n = std::strlen(p);
    bool ok = std::isalpha(static_cast<unsigned char>(p[0])) || p[0] == '_' || p[0] == '?';
    for (size_t i = 1; ok && i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(p[i]);
        if (is_white(c))
            p[i] = '\0';   // the name ends here; the rest is still checked
        else if (!is_name_char(c))
            ok = false;
    }
    if (!ok) {
        report_error(ERR_MISSING_SET_IDENTIFIER);
        gram.error_reported = true;
    }
    return ok;
}

// The last name looked up and what it found: a call looks up its macro's name several times.
// Naming a record anew (set_definition_name) makes the remembered answer stale; a record whose
// name was cleared no longer matches it.
namespace {
struct LastDefinitionLookup {
    std::string key;
    Definition *found = nullptr;
    unsigned long generation = 0;
    bool valid = false;
};
LastDefinitionLookup last_lookup;
// The cache counters. naming_generation counts the namings of definition records
// (set_definition_name, clear_definition_name); sym.symbol_generation counts the symbols installed
// (install_symbol). The remembered answers (last_lookup, kept_lookup, Definition::kept_generation,
// ParameterNode::no_symbol_since) hold only while their counter stands where it stood when they
// were made. So the rule: whatever names, renames or empties a record must go through those two
// functions (or bump naming_generation itself), and whatever adds a symbol must go through
// install_symbol; a change of a name that bumps neither leaves stale answers behind.
unsigned long naming_generation = 1;

// The same for the run-long copies of names the macro stack keeps: compared by address.
struct KeptNameLookup {
    const char *name = nullptr;
    Definition *found = nullptr;
    unsigned long generation = 0;
};
KeptNameLookup kept_lookup;
} // namespace

Definition *find_definition(const char *text)
{
    normalize_name(text);
    return find_definition_in_buffer();
}

Definition *find_definition_in_buffer()
{
    const std::string_view key = name_in_buffer();
    if (last_lookup.valid && last_lookup.generation == naming_generation && last_lookup.key == key &&
        (!last_lookup.found || last_lookup.found->name == last_lookup.key))
        return last_lookup.found;
    auto &index = definition_index();
    Definition *found = nullptr;
    auto it = index.find(key);
    if (it != index.end())
        for (auto d = it->second.rbegin(); d != it->second.rend(); ++d)
            if (!(*d)->name.empty() && (*d)->name == key) {
                found = *d;
                break;
            }
    last_lookup.key = key;
    last_lookup.found = found;
    last_lookup.generation = naming_generation;
    last_lookup.valid = true;
    return found;
}

const char *kept_definition_name(Definition *d)
{
    if (d->name.empty())
        return "";
    if (!d->kept_name || d->kept_generation != naming_generation) {
        d->kept_name = kept_key(d->name).data();
        d->kept_generation = naming_generation;
    }
    return d->kept_name;
}

bool has_kept_name(const Definition *d, const char *name)
{
    return name && d->kept_name == name && d->kept_generation == naming_generation;
}

Definition *find_definition_by_kept_name(const char *kept)
{
    if (kept != kept_lookup.name || kept_lookup.generation != naming_generation) {
        kept_lookup.found = find_definition(kept);
        kept_lookup.name = kept;
        kept_lookup.generation = naming_generation;
    }
    return kept_lookup.found;
}

bool parameter_is_no_symbol(ParameterNode *p)
{
    if (p->no_symbol_since == sym.symbol_generation)
        return true;
    auto &index = symbol_index();
    if (index.find(std::string_view(p->name)) != index.end())
        return false;
    p->no_symbol_since = sym.symbol_generation;
    return true;
}

Definition *new_definition()
{
    Definition *d = new Definition;
    d->next = sym.macro_list;
    sym.macro_list = d;
    return d;
}

void set_definition_name(Definition *d, const char *normalised_name)
{
    d->name = normalised_name;
    naming_generation += 1;
    auto &definitions = definition_index();
    auto known = definitions.find(d->name);
    if (known == definitions.end())
        known = definitions.emplace(kept_key(d->name), std::vector<Definition *>()).first;
    std::vector<Definition *> &records = known->second;
    bool listed = false;
    for (Definition *r : records)
        listed = listed || r == d;
    if (!listed)
        records.push_back(d);
    d->symbol = nullptr;
    auto &index = symbol_index();
    auto it = index.find(d->name);
    if (it != index.end())
        for (Symbol *e = it->second; e; e = e->older_same_name)
            if (e->token == T_MACRO_NAME) {
                d->symbol = e;
                break;
            }
}

void clear_definition_name(Definition *d)
{
    d->name.clear();
    naming_generation += 1;
}

ParameterNode *find_parameter(Definition *d, const char *text)
{
    normalize_name(text);
    cs.parameter_index = 0;
    if (d)
        for (ParameterNode *p = d->parameters; p; p = p->next) {
            cs.parameter_index += 1;
            // Names are normalised, so at most 31 characters: comparing the NUL too compares
            // the whole name without measuring the buffer.
            if (p->name.size() < sizeof sym.name_buffer &&
                std::memcmp(p->name.c_str(), sym.name_buffer, p->name.size() + 1) == 0)
                return p;
        }
    cs.parameter_index = 0;
    return nullptr;
}

LocalNode *find_local(Definition *d, const char *text)
{
    normalize_name(text);
    const std::string_view name = name_in_buffer();
    if (d)
        for (LocalNode *l = d->locals; l; l = l->next)
            if (l->name == name)
                return l;
    return nullptr;
}

void number_locals(LocalNode *list)
{
    for (LocalNode *l = list; l; l = l->next)
        l->number = static_cast<int16_t>(sym.local_counter++);
}

void assign_number_variable(int16_t v)
{
    std::string name = sym.name_buffer;
    Symbol *e = find_entry(false);
    if (takes_new_entry(e)) {
        Symbol *n = install_symbol(name.c_str(), T_VARIABLE_NAME, 0, v);
        n->value_kind = NUMBER_VALUE;
        return;
    }
    if (e->token == T_VARIABLE_NAME) {
        e->value = v;
        e->value_kind = NUMBER_VALUE;
        e->text.clear();
    } else if (e->token == T_MACRO_NAME && e->value == 0) {
        e->token = T_VARIABLE_NAME;
        e->value = v;
        e->value_kind = NUMBER_VALUE;
        std::strcpy(sym.name_buffer, name.c_str());
        clear_record_of_name();
    }
    // an active macro or a keyword that may not be hidden: nothing changes
}

void assign_text_variable(const char *text)
{
    std::string name = sym.name_buffer;
    Symbol *e = find_entry(false);
    if (!e || (!is_user_entry(e) && e->value == HIDEABLE)) {
        Symbol *n = install_symbol(name.c_str(), T_VARIABLE_NAME, 0, 0);
        n->value_kind = TEXT_VALUE;
        n->text = text;
        return;
    }
    if (e->token == T_VARIABLE_NAME) {
        e->value = 0;
        e->value_kind = TEXT_VALUE;
        e->text = text;
    } else if (e->token == T_MACRO_NAME && e->value == 0) {
        e->token = T_VARIABLE_NAME;
        e->value = 0;
        e->value_kind = TEXT_VALUE;
        e->text = text;
        std::strcpy(sym.name_buffer, name.c_str());
        clear_record_of_name();
    }
    // an active macro or a keyword that may not be hidden: the assignment is refused
}
