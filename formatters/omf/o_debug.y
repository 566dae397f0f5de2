/* o_debug.y - the grammar of the debug records, and the actions that turn them
 * into OMF-51 scope definition and debug items records.
 *
 * The scanner delivers the memory type records in pass 0, then the modules in
 * pass 1. A module is its start record, its items and an end-of-module token;
 * procedures and blocks nest. The actions fill the record buffers of o_symbol.cpp
 * and write scope records around modules and procedures.
 *
 * The state stack holds 150 entries. A sequence the grammar does not accept,
 * or deeper nesting than the stack holds, prints "yyerror(): ..." and ends the
 * debug output; the caller goes on with the contents.
 */
%code requires {
#include "o_input.h"
}

%code provides {
/* Reads the debug records and writes their records; returns 0 when the whole
 * sequence was accepted. */
int debug_parse();
}

%define api.pure full
%define api.prefix {dbg_}
%define api.value.type {SymbolRecord}
%define api.token.prefix {T_}

%code {
#include <cstdio>
#include <cstring>
#include <string>

#include "o_envir.h"
#include "o_output.h"
#include "o_scanner.h"
#include "o_section.h"
#include "o_symbol.h"
#include "o_util.h"

/* Bison reports a full stack when the state it has just pushed fills the last
 * slot; one spare slot gives room for 150 states before the overflow. */
#define YYINITDEPTH 151
#define YYMAXDEPTH 151

namespace {

constexpr int MODULE_BEGIN = 0, PROCEDURE_BEGIN = 2, MODULE_END = 3, PROCEDURE_END = 5;
constexpr int SEGMENT_INFO = 0x20;  /* symbol-information byte of a segment entry */

struct DebugState {
    int depth = 0;                /* procedures open in the current module */
    bool segment_pending = false; /* the module's segment symbol is not yet written */
} dbg;

int dbg_lex(DBG_STYPE *value) { return sca_next(*value); }

void dbg_error(const char *message)
{
    /* Bison's word for a full stack is "memory exhausted". */
    if (std::strcmp(message, "memory exhausted") == 0)
        message = "yacc stack overflow";
    std::fprintf(stderr, "yyerror(): %s\n", message);
}

/* At module level a local goes to the locals buffer, inside a procedure to the
 * procedure-locals buffer. */
void local_or_proc(uint16_t offset, const std::string &name, int type, int flag)
{
    if (dbg.depth == 0)
        sym_local(offset, name, type, flag);
    else
        sym_proc(offset, name, type, flag);
}

uint16_t offset_of(const SymbolRecord &r) { return static_cast<uint16_t>(r.value); }

void module_begin(const SymbolRecord &start)
{
    env_setlanguage(0);
    std::string name = ut_basename(in_string(start.name));
    dbg.depth = 0;
    sym_psh_name(name);
    out_scope_def(name, MODULE_BEGIN);
    dbg.segment_pending = true;
}

void module_end()
{
    public_sym_flsh();
    local_sym_flsh();
    line_sym_flsh();
    out_scope_def(sym_pop_name(), MODULE_END);
}

/* The first code section of a module gives the module's segment symbol. */
void section_start(const SymbolRecord &r)
{
    if (sec_type(r.sect) != 0 || !dbg.segment_pending)
        return;
    std::string name = sym_pop_name();
    sym_segment(offset_of(r), name, SEGMENT_INFO, 0);
    sym_psh_name(name);
    local_sym_flsh();
    dbg.segment_pending = false;
}

void procedure_begin(const SymbolRecord &proc, const SymbolRecord &attributes)
{
    std::string name = in_string(proc.name);
    if (attributes.desc == 2 || attributes.desc == 0x10)
        sym_public(offset_of(proc), name, 0, 0);
    else
        local_or_proc(offset_of(proc), name, 0, 0);
    sym_psh_name(name);
    if (dbg.depth == 0) {
        public_sym_flsh();
        local_sym_flsh();
    }
    proc_sym_flsh();
    out_scope_def(name, PROCEDURE_BEGIN);
    ++dbg.depth;
}

void procedure_end()
{
    proc_sym_flsh();
    out_scope_def(sym_pop_name(), PROCEDURE_END);
    --dbg.depth;
}

void block_begin(const SymbolRecord &r)
{
    const std::string &name = in_string(r.name);
    if (!name.empty())
        local_or_proc(offset_of(r), name, 0, 1);
}

void label(const SymbolRecord &r)
{
    if (r.desc == 1)
        sym_public(offset_of(r), in_string(r.name), 0, 1);
}

void local(const SymbolRecord &r, int type) { local_or_proc(offset_of(r), in_string(r.name), type, 1); }

void public_symbol(const SymbolRecord &r, int type) { sym_public(offset_of(r), in_string(r.name), type, 1); }

}  // namespace
}

%token LINE 2 MODULE 4 PROC_ATTRIBUTES 8 BLOCK 9 BLOCK_END 15 PROC_END 17
%token GLOBAL 22 LABEL 27 LOCAL_STATIC 31 PROC 37 LANGUAGE 82 STATIC 89
%token SECTION_START 92 MEMORY_TYPE 93 SPACE 94
%token PLAIN_SYMBOL 128 PUBLIC_SYMBOL 129 MODULE_END 130 PASS_END 200 INPUT_END 201

%%

program
    : pass0 PASS_END { sym_init(); } modules INPUT_END { YYACCEPT; }
    ;

pass0
    : pass0 MEMORY_TYPE { sec_settype($2.sect, $2.desc); }
    | %empty
    ;

modules
    : modules module
    | %empty
    ;

module
    : MODULE { module_begin($1); } items MODULE_END { module_end(); }
    ;

items
    : items item
    | %empty
    ;

item
    : LANGUAGE { env_setlanguage($1.value); }
    | SECTION_START { section_start($1); }
    | procedure
    | block
    | symbol
    ;

procedure
    : PROC PROC_ATTRIBUTES { procedure_begin($1, $2); } items PROC_END { procedure_end(); }
    ;

block
    : BLOCK { block_begin($1); } items BLOCK_END
    ;

symbol
    : LINE { sym_line(offset_of($1), $1.desc); }
    | local
    | public
    | LABEL { label($1); }
    ;

local
    : SPACE STATIC { local($2, sec_type($1.sect)); }
    | LOCAL_STATIC { local($1, sec_type($1.sect)); }
    | STATIC { local($1, sec_type($1.sect)); }
    | PLAIN_SYMBOL { local($1, sec_type($1.sect)); }
    ;

public
    : SPACE GLOBAL { public_symbol($2, sec_memtype($1.sect)); }
    | GLOBAL { public_symbol($1, sec_type($1.sect)); }
    | PUBLIC_SYMBOL {
          if (env_language() == 0 || env_intel())
              public_symbol($1, sec_type($1.sect));
      }
    ;

%%

int debug_parse() { return dbg_parse(); }
