// symbols.h - the symbol table (keywords, user macros, variables) and the macro definition records.
//
// Names are normalised (upper case, at most 31 characters) before they are compared. A later entry
// of a name hides an earlier one and nothing is removed. Lookups go through a hash of each name's
// entries, newest first, which finds exactly the entry a walk of the whole list from its head would.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int NUMBER_VALUE = 3;
constexpr int TEXT_VALUE = 300;
constexpr int HIDEABLE = 777;      // a keyword's value when a user name may hide it
constexpr int MACRO_ACTIVE = 1;    // a macro entry's value while its expansion is in progress

struct Symbol {
    std::string name;
    int token = 0;
    int argument_delimiter = 0;
    int value_kind = NUMBER_VALUE;
    int32_t value = 0;             // keyword marker, macro state or a variable's number
    std::string text;              // a TEXT_VALUE variable's text
    Symbol *next = nullptr;        // the next older entry of the whole table
    Symbol *older_same_name = nullptr;
};

// One line of a body (at most 255 characters, normally ending with its newline).
struct TextLine {
    std::string text;
    TextLine *next = nullptr;
};

struct ParameterNode {
    std::string name;
    std::string argument;          // the argument text of the latest call
    unsigned long no_symbol_since = 0;   // symbol_generation at which no symbol had this name (see symbols.cpp)
    ParameterNode *next = nullptr;
};

// What ends an argument of a call pattern.
enum DelimiterKind {
    DELIMITER_NONE = 0,         // the pattern ends without one (read_delimiter only)
    DELIMITER_BLANK = 1,        // white space
    DELIMITER_IDENTIFIER = 2,   // a word (white space around it is passed over)
    DELIMITER_LITERAL = 3,      // a text of other characters, matched as it is
};

struct DelimiterNode {
    std::string text;
    int kind = DELIMITER_BLANK;    // a DelimiterKind
    DelimiterNode *next = nullptr;
};

struct LocalNode {
    std::string name;
    int number = 0;
    LocalNode *next = nullptr;
};

// A parameter reference in a stored body (see copier_plan_body).
struct BodyReference {
    size_t at = 0;                 // offset of its metacharacter in BodyPlan::text
    size_t length = 0;             // the metacharacter and the name
    ParameterNode *parameter = nullptr;
};

// A body that the text copier writes out at a call without reading it back, made when the body
// is stored: its text, with the positions of the parameter references in it.
struct BodyPlan {
    int metachar = -1;             // the metacharacter it was made for; -1: read back as usual
    std::string text;              // the body's lines as one text
    std::vector<BodyReference> references;
    std::vector<ParameterNode *> referenced;   // the parameters referred to, each once
    int newlines = 0;              // newlines in text
    bool ends_with_newline = false;   // the text after the last reference ends with a newline
    bool one_argument_each = false;   // the pattern has one delimiter more than parameters
    bool plain_delimiters = false;    // each delimiter is one character, neither white nor metachar
};

struct Definition {
    std::string name;              // empty once the macro has been turned into a variable
    ParameterNode *parameters = nullptr;
    DelimiterNode *delimiters = nullptr;
    LocalNode *locals = nullptr;   // in reverse order of declaration
    TextLine *body = nullptr;
    Symbol *symbol = nullptr;      // its symbol-table entry (holds the being-expanded mark)
    int active_expansions = 0;     // expansions of it in progress
    const char *kept_name = nullptr;   // a copy of name that lives for the whole run...
    unsigned long kept_generation = 0; // ...made while the records had these names
    BodyPlan plan;                 // set by copier_plan_body when the body is stored
    Definition *next = nullptr;
};

struct Symbols {
    Symbol *head = nullptr;
    Definition *macro_list = nullptr;
    char name_buffer[32] = {};
    int local_counter = 0;
    unsigned long symbol_generation = 1;   // counts the entries installed (a cache counter: see symbols.cpp)
};
extern Symbols sym;

void install_keywords();
void normalize_name(const char *text);
Symbol *lookup_symbol(const char *text);
// As lookup_symbol, but passes over user macros and variables (operator words in expressions).
Symbol *lookup_keyword(const char *text);
Symbol *install_symbol(const char *text, int token, int argument_delimiter, int32_t value);
bool check_identifier();
Definition *find_definition(const char *text);
// find_definition for the name that name_buffer holds already normalised.
Definition *find_definition_in_buffer();
// The definition's name in a copy that lives for the whole run (one per distinct name): what the
// macro stack keeps for an interrupted expansion. The empty text for a record without a name.
const char *kept_definition_name(Definition *d);
// find_definition for such a copy. Records are named and emptied only through
// set_definition_name and clear_definition_name, so the answer for a copy stays the same until
// one of them runs.
Definition *find_definition_by_kept_name(const char *kept);
// True when name is the copy kept_definition_name gave for d and d still has that name.
bool has_kept_name(const Definition *d, const char *name);
// True when no symbol of any kind has the parameter's name: the parameter cannot be mistaken for
// a keyword or macro. Remembered in the node until a symbol is installed.
bool parameter_is_no_symbol(ParameterNode *p);
// Puts a new record in front of the macro list (named later with set_definition_name).
Definition *new_definition();
void set_definition_name(Definition *d, const char *normalised_name);
void clear_definition_name(Definition *d);
ParameterNode *find_parameter(Definition *d, const char *text);   // sets cs.parameter_index
LocalNode *find_local(Definition *d, const char *text);
void number_locals(LocalNode *list);

// The SET column of the redefinition rules: name_buffer holds the checked name.
void assign_number_variable(int16_t v);
// The MATCH column: name_buffer holds the checked name.
void assign_text_variable(const char *text);
