/* parser.y - the grammar of the debug records of a module.
 *
 * The scanner (scanner.cpp) delivers each module five times, every pass
 * starting with its marker token 200 + p and holding only the record kinds of
 * that pass. The grammar checks the order of the records and runs the type
 * generator (type.cpp) and the debug generator (generate.cpp) at the places
 * of its actions. There is no error recovery: a syntax error, or more than
 * 150 nested parser states, ends the parse with 1.
 */

%code requires {
#include "node.h"

// Value of every grammar symbol: the symbol record of a token (or of a
// nonterminal's first token), plus the member list of a struct body.
struct ParseValue {
    outname rec;
    Node *list;
};
}

%code {
#include <cstring>

#include "environ.h"
#include "error.h"
#include "generate.h"
#include "input.h"
#include "reg.h"
#include "scanner.h"
#include "section.h"
#include "type.h"

// Both stacks hold 150 entries and never grow.
#define YYINITDEPTH 150
#define YYMAXDEPTH 150

// The parser's two reports keep this program's wording.
static const char *parser_text(const char *text)
{
    if (std::strcmp(text, "memory exhausted") == 0)
        return "yacc stack overflow";
    return text;
}
#define YY_(Msgid) parser_text(Msgid)

static int yylex(ParseValue *value);
static void yyerror(const char *message);

static bool language2()
{
    return env_state.language == 2;
}

// Writes the members of a struct or union after its TY record and frees them.
static void write_members(const outname &opener, int letter, Node *members)
{
    members = nod_reverse(members);
    bool written = ty_1_gen(opener, letter, 0, 0);
    while (members != nullptr) {
        if (written)
            gen_struct(members->rec);
        members = nod_tail(members);
    }
}

static void free_members(Node *members)
{
    while (members != nullptr)
        members = nod_tail(members);
}
}

%define api.pure full
%define api.value.type {ParseValue}

/* Record kinds. */
%token K01 0x01 K02 0x02 K04 0x04 K05 0x05 K06 0x06 K07 0x07 K08 0x08 K09 0x09
%token K0A 0x0A K0C 0x0C K0D 0x0D K0E 0x0E K0F 0x0F K11 0x11 K12 0x12 K13 0x13
%token K14 0x14 K16 0x16 K17 0x17 K18 0x18 K19 0x19 K1A 0x1A K1B 0x1B K1D 0x1D
%token K1E 0x1E K1F 0x1F K21 0x21 K22 0x22 K24 0x24 K25 0x25 K26 0x26 K28 0x28
%token K2B 0x2B K2C 0x2C K2D 0x2D K2F 0x2F K31 0x31 K35 0x35 K36 0x36 K37 0x37
%token K3A 0x3A K3B 0x3B K3C 0x3C K3D 0x3D K40 0x40 K42 0x42 K43 0x43 K44 0x44
%token K45 0x45 K50 0x50 K52 0x52 K53 0x53 K56 0x56 K59 0x59 K5A 0x5A K5B 0x5B
%token K5C 0x5C K5D 0x5D K5E 0x5E K5F 0x5F K60 0x60 K61 0x61
/* Kind-0 symbols without and with the external flag. */
%token K80 0x80 K81 0x81
/* Pass markers. */
%token PASS0 200 PASS1 201 PASS2 202 PASS3 203 PASS4 204

/* An optional bounds group after an array type: a following 0x2F record
   always belongs to the array (shift), never starts a subrange of its own. */
%expect 4

%%

program  : program module
         | %empty
         ;

module   : PASS0 pass0 PASS1 pass1 PASS2 pass2 PASS3 pass3 PASS4 pass4
         ;

/* ---- pass 0: the types are collected ---- */

pass0    : K04
         | K04 K50 { ty_start($2.rec); } tdecls
         ;

tdecls   : tdecls tdecl
         | %empty
         ;

tdecl    : K2D { ty_0_simple($1.rec); }
         | K0D { ty_0_new($1.rec, 'T'); }
         | K2C { ty_0_new($1.rec, 's'); }
         | K45 { ty_0_new($1.rec, 's'); }
         | K19 { ty_0_new($1.rec, 'f'); }
         | K42 { ty_0_new($1.rec, 'f'); }
         | K0E { ty_0_new($1.rec, language2() ? 'E' : 'N'); }
         | K37 { ty_0_new($1.rec, 'x'); }
         | K25 { ty_0_new($1.rec, TY_PROC); }
         | K11 { ty_depth_down(); }
         | K06 { if (language2()) ty_0_frame_size($1.rec); }
         | K5F { ty_0_frame_info($1.rec); }
         | K26 { ty_0_new($1.rec, 'P'); }
         | K28 tdecls K12 { ty_0_struct($1.rec, $3.rec, 'S'); }
         | K44 tdecls K12
         | K3B tdecls K1A { ty_0_struct($1.rec, $3.rec, 'U'); }
         | K07 { ty_0_new($1.rec, 'g'); }
         | K05 { ty_0_new($1.rec, 'Z'); } bounds0
         | K43 { ty_0_new($1.rec, 'A'); } bounds0
         | K52 { env_setlanguage(static_cast<int>($1.rec.value)); }
         | K2F K1E K31 { if (language2()) ty_0_new($1.rec, 'R'); }
         ;

bounds0  : K2F K1E K31
         | %empty
         ;

/* ---- pass 1: the type records (BB1) ---- */

pass1    : K04
         | K04 K50 { gen_bb1($1.rec); ty_1_start(); } trecs { ty_stop(); gen_be(1); }
         ;

trecs    : trecs trec
         | %empty
         ;

trec     : K2D { ty_1_gen($1.rec, TY_BLANK, 0, 0); }
         | K0D { ty_1_gen($1.rec, 'T', 0, 0); }
         | K19 { ty_1_gen($1.rec, 'f', 0, 0); }
         | K42 { ty_1_gen($1.rec, 'f', 0, 0); }
         | K0E { ty_1_gen($1.rec, language2() ? 'E' : 'N', 0, 0); }
         | K21 { gen_enum($1.rec); }
         | K37 { ty_1_gen($1.rec, 'x', 0, 0); }
         | K25 K08 { ty_1_proc($1.rec, $2.rec); } params { ty_1_par_end(); }
         | K11 { ty_depth_down(); }
         | K26 { ty_1_gen($1.rec, 'P', 0, 0); }
         | K28 members K12 { write_members($1.rec, 'S', $2.list); }
         | K44 members K12 { free_members($2.list); }
         | K3B members K1A { write_members($1.rec, 'U', $2.list); }
         | K07 { ty_1_gen($1.rec, 'g', 0, 0); }
         | K05 { ty_1_gen($1.rec, language2() ? 'A' : 'Z', 0, 0); } bounds1
         | K2C { ty_1_gen($1.rec, 's', 0, 0); }
         | K45 { ty_1_gen($1.rec, 's', 0, 0); }
         | K43 { ty_1_gen($1.rec, 'A', 0, 0); } abounds
         | K2F K1E K31 {
               if (language2()) {
                   ty_1_gen($1.rec, 'R', 0, 0);
                   gen_upb(&$2.rec);
                   gen_upb(&$3.rec);
                   ty_1_gen_suf($1.rec, $2.rec);
               }
           }
         ;

params   : param { ty_1_par_count(); } params { ty_1_gen_par($1.rec); }
         | %empty
         ;

param    : K22
         | K24
         ;

bounds1  : K2F K1E K31 {
               if (language2())
                   gen_upb(&$2.rec);
               gen_upb(&$3.rec);
           }
         | %empty { gen_upb(nullptr); }
         ;

abounds  : K2F K1E { gen_upb(&$2.rec); } K31 { gen_upb(&$4.rec); }
         | %empty { gen_upb(nullptr); }
         ;

members  : members member { $$.list = nod_prefix($2.list, $1.list); }
         | %empty { $$.list = nullptr; }
         ;

member   : K17 { $$.list = nod_new($1.rec, nullptr); }
         | K2B { $$.list = nod_new($1.rec, nullptr); }
         | K0A { $$.list = nullptr; }
         | K14 { $$.list = nullptr; }
         | K13 { $$.list = nullptr; }
         | trec { $$.list = nullptr; }
         ;

/* ---- pass 2: variables and scopes (BB3) ---- */

pass2    : K04
         | K04 K50 { gen_bb3($1.rec); } decls { gen_be(3); }
         ;

decls    : decls decl
         | %empty
         ;

decl     : K53 { reg_addreg($1.rec.desc, inp_string($1.rec.name)); }
         | K5E K16 { gen_var($2.rec, GEN_ATTR_MEMSPACE, &$1.rec); }
         | var
         ;

var      : K3A { gen_var($1.rec, gen_external_attribute($1.rec), nullptr); }
         | K16 { gen_var($1.rec, GEN_ATTR_GLOBAL, nullptr); }
         | K0C { gen_var($1.rec, GEN_ATTR_VAR16, nullptr); }
         | K3D { gen_var($1.rec, GEN_ATTR_VAR16, nullptr); }
         | K3C { gen_var($1.rec, GEN_ATTR_VAR16, nullptr); }
         | K35 { gen_var($1.rec, GEN_ATTR_VAR16, nullptr); }
         | K36 { gen_var($1.rec, GEN_ATTR_VAR16, nullptr); }
         | K1F { gen_var($1.rec, GEN_ATTR_STATIC, nullptr); }
         | K59 { gen_var($1.rec, GEN_ATTR_STATIC, nullptr); }
         | K1B { gen_var($1.rec, GEN_ATTR_STATIC, nullptr); }
         | K5E K59 { gen_var($2.rec, GEN_ATTR_MEMSPACE, &$1.rec); }
         | K5A K5B { gen_var($2.rec, GEN_ATTR_MEMSPACE, &$1.rec); }
         | scope
         ;

scope    : K25 K08 { $$.rec.desc = static_cast<uint16_t>(gen_proc($1.rec, $2.rec)); }
           body K11 { gen_be46($3.rec.desc, $5.rec.value); reg_proreset(); }
         | K09 { gen_block($1.rec); } body K0F { gen_be46(6, $4.rec.value); }
         ;

body     : body item
         | %empty
         ;

item     : K40 { reg_mapltr(static_cast<int32_t>($1.rec.value), $1.rec.desc); }
         | K22 { gen_var($1.rec, GEN_ATTR_STACK, nullptr); }
         | K06 { gen_var($1.rec, GEN_ATTR_STACK, nullptr); }
         | K18 { gen_var($1.rec, GEN_ATTR_STATIC, nullptr); }
         | var
         ;

/* ---- pass 3: line numbers (BB5) ---- */

pass3    : K04 lines
         | K04 K50
         | K04 K50 { gen_bb5($2.rec); } litem litems { gen_end_pass3(); }
         ;

lines    : lines K02
         | %empty
         ;

litems   : litems litem
         | %empty
         ;

litem    : K02 { gen_linenr($1.rec); }
         | K1D K56 { gen_include($1.rec); }
         | K25 { gen_proc_start($1.rec); }
         | K11 { gen_proc_end(); }
         | K56 { gen_be(5); }
         | K60 { gen_stackadjust($1.rec); }
         | K61 { gen_stackadjust($1.rec); }
         ;

/* ---- pass 4: assembler symbols and the module's sections (BB10) ---- */

pass4    : K04 { gen_bb10($1.rec); } aitems { gen_be(10); }
         ;

aitems   : aitems aitem
         | %empty
         ;

aitem    : K80 { gen_var($1.rec, GEN_ATTR_ASM, nullptr); }
         | K5C { sec_begin($1.rec); }
         | K5D { sec_end($1.rec); }
         ;

%%

static int yylex(ParseValue *value)
{
    value->list = nullptr;
    return sca_next(value->rec);
}

static void yyerror(const char *message)
{
    err_message("Parser error: %s", message);
    err_message(" at symbol #%ld\n", sca.symnum);
}
