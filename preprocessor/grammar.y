/* grammar.y - the grammar of the macro language.
 *
 * The parser sees only the calls: the scanner copies everything between them to the output. Its
 * tokens come through next_grammar_token, which also switches the scanner's modes token by token;
 * the actions run before the next token is read except where the state needs the look-ahead, which
 * is what the scanner's modes rely on. Expressions are compiled to the code list as they are
 * parsed. The stacks hold at most 150 entries; a deeper parse gives up (the driver then ends the
 * run with error 328).
 */
%code requires {
struct TextLine;
struct GrammarValue {
    const char *text;
    TextLine *list;
    long number;
};
#define YYSTYPE GrammarValue
}

%code top {
/* The stacks never grow (their first size is their limit), which GCC cannot see. */
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
#endif
}

%code {
#include "grammar.h"

#include "builtin.h"
#include "call.h"
#include "diag.h"
#include "expr.h"
#include "input.h"
#include "macro.h"
#include "output.h"
#include "result.h"
#include "scanner.h"
#include "stacks.h"
#include "storage.h"
#include "symbols.h"
#include "tokens.h"

/* Bison gives up when the stack would reach YYMAXDEPTH entries; with 150 it keeps what a
   parser of this grammar keeps in 150 entries (it has no entry for the start itself). */
#define YYINITDEPTH 150
#define YYMAXDEPTH 150

GrammarState gram;

static int yylex(YYSTYPE *value);
static void yyerror(const char *) {}
static void recover_at_source_level();
static void recover_in_expression(long calls_before);
static long calls_in_expressions() { return static_cast<long>(gram.expression_calls.size()); }
static bool recovery_makes_no_progress();
static void write_call_result();
static void call_end();
static void emit_operator(int token) { emit_code(infix_step(token)); }
static void emit_prefix(int token) { emit_code(prefix_step(token)); }
}

%define api.pure full
%define parse.error simple

%token END 0
%token OR 257 XOR 258 AND 259 NOT 260 GT 261 GE 262 LE 263 LT 264 NE 265 EQ 266
%token PLUS 267 MINUS 268 TIMES 269 DIVIDE 270 MOD 271 SHR 272 SHL 273 LOW 274 HIGH 275
%token METACHAR 277 NUMBER 278
%token DEFINE 279 SET 280 EVAL 281 EQS 282 NES 283 LTS 284 LES 285 GTS 286 GES 287
%token WHILE 288 REPEAT 289 IF 290 FI 291 THEN 292 ELSE 293 EXIT 294 IN 295 OUT 296
%token LEN 297 SUBSTR 298 MATCH 299 TEXT 300 LOCAL 301 MACRO_NAME 302 GROUP_END 304
%token VARIABLE_NAME 305 INCLUDE 306 ARGUMENT_END 307 NO_ARGUMENTS 308 ARGUMENTS_END 309
%token STARRED_WORD 310 INPUT_END 311 BODY_TEXT 313

%left OR XOR
%left AND
%precedence NOT
%nonassoc EQ NE LT LE GT GE
%left PLUS MINUS
%left TIMES DIVIDE MOD SHL SHR
%precedence HIGH LOW UNARY
%precedence CALL_IN_EXPRESSION

%%

source
    : %empty
    | source INPUT_END                  { scan.call_mode = false; pop_include(); }
    | source call
    | error                             { if (recovery_makes_no_progress()) YYABORT;
                                          recover_at_source_level(); yyerrok; yyclearin; }
    ;

call
    : { pool_release(); pool_mark(); } metachar_call        { call_end(); }
    ;

metachar_call
    : METACHAR call_form                { write_call_result(); }
    ;

call_form
    : '*' { scan.literal_mode = true; } function
    | function
    | special_call
    ;

special_call
    : '(' { scan.delimiter = ')'; scan.starred_definition = true; } starred_text ')'
                                        { bracket_text($3.text); }
    | INCLUDE '(' name_word ')'         { if (in.include_line) builtin_include($3.text); }
    ;

function
    : DEFINE '(' define_pattern ')' local_part '(' { scan.body_text_mode = true; } body_text ')'
                                        { define_macro($3.text, $8.list); }
    | METACHAR '(' text_arg ')'         { builtin_metachar($3.text); }
    | SET '(' text_arg ',' expression_on expression ')'
                                        { emit_code(STEP_EVAL_FINISH); emit_code(STEP_END); run_code();
                                          set_action($3.text); }
    | EVAL '(' expression ')'           { emit_code(STEP_EVAL_FINISH); emit_code(STEP_END); run_code(); }
    | EQS '(' string_operand list_pending ',' string_operand ')'   { builtin_compare(T_EQS, $3.text, $6.text); }
    | NES '(' string_operand list_pending ',' string_operand ')'   { builtin_compare(T_NES, $3.text, $6.text); }
    | LTS '(' string_operand list_pending ',' string_operand ')'   { builtin_compare(T_LTS, $3.text, $6.text); }
    | GTS '(' string_operand list_pending ',' string_operand ')'   { builtin_compare(T_GTS, $3.text, $6.text); }
    | LES '(' string_operand list_pending ',' string_operand ')'   { builtin_compare(T_LES, $3.text, $6.text); }
    | GES '(' string_operand list_pending ',' string_operand ')'   { builtin_compare(T_GES, $3.text, $6.text); }
    | IF if_condition { gram.pending_error = ERR_MISSING_THEN; } if_parts FI
                                        { builtin_if($4.text); }
    | WHILE loop_enter while_condition while_body       { cs.expansion_depth -= 1; }
    | REPEAT loop_enter repeat_times repeat_body        { cs.expansion_depth -= 1; }
    | EXIT                              { builtin_exit(); }
    | LEN '(' text_arg ')'              { builtin_len($3.text); }
    | SUBSTR '(' text_arg ',' { scan.delimiter = ','; } expression_argument ',' expression_argument ')'
                                        { builtin_substr($3.text); }
    | MATCH '(' { scan.append_blank = true; } word_list blank_off ')' '(' { scan.delimiter = ')'; } text_arg ')'
                                        { builtin_match($4.text, $9.text); }
    | IN                                { builtin_in(); }
    | OUT '(' literal_copy text_arg ')' { builtin_out($4.text); }
    | macro_name arguments
    ;

loop_enter
    : %empty                            { cs.expansion_depth += 1; }
    ;

list_pending
    : %empty                            { gram.pending_error = ERR_MISSING_LIST_ITEM; }
    ;

expression_on
    : %empty                            { scan.expression_mode = true; $$.number = calls_in_expressions(); }
    ;

literal_copy
    : %empty                            { scan.starred_definition = scan.literal_mode; }
    ;

blank_off
    : %empty                            { scan.append_blank = false; }
    ;

if_condition
    : '(' expression ')'                { emit_code(STEP_EVAL_FINISH); emit_code(STEP_LOW_BIT);
                                          emit_code(STEP_IF_CONDITION); emit_code(STEP_END); run_code();
                                          scan.keyword_anywhere = true; }
    ;

if_parts
    : THEN GROUP_END { scan.keyword_anywhere = true; scan.if_tail = 2; } else_part
                                        { $$ = $4; }
    | THEN then_part ELSE GROUP_END     { scan.if_tail = 1; scan.keyword_anywhere = true; $$ = $2; }
    | THEN then_part                    { $$ = $2; }
    ;

then_part
    : '(' literal_copy text_arg ')'     { $$ = $3; scan.if_tail = 2; scan.keyword_anywhere = true; }
    ;

else_part
    : %empty                            { $$.text = nullptr; $$.list = nullptr; $$.number = 0; }
    | ELSE '(' literal_copy text_arg ')'
                                        { $$ = $4; scan.if_tail = 1; scan.keyword_anywhere = true; }
    ;

while_condition
    : '(' expression ')'                { emit_code(STEP_EVAL_FINISH); emit_code(STEP_LOW_BIT);
                                          emit_code(STEP_WHILE_CONDITION); emit_code(STEP_END); run_code();
                                          scan.delimiter = ')'; }
    ;

while_body
    : GROUP_END
    | '(' literal_copy text_arg ')'     { builtin_while_pass($3.text); scan.exit_skip_blocked = false; }
    ;

repeat_times
    : '(' expression ')'                { emit_code(STEP_EVAL_FINISH); emit_code(STEP_REPEAT_COUNT);
                                          emit_code(STEP_END); run_code(); scan.delimiter = ')'; }
    ;

repeat_body
    : GROUP_END                         { scan.open_paren_token = false; scan.exit_skip_blocked = false; }
    | repeat_pass repeat_body
    ;

repeat_pass
    : '(' literal_copy text_arg ')'     { builtin_repeat_pass($3.text); }
    ;

body_text
    : BODY_TEXT                         { $$ = $1; }
    | BODY_TEXT METACHAR call_form { continue_body($1.list); } body_text
                                        { $$ = $5; }
    ;

define_pattern
    : { scan.append_blank = true; gram.pending_error = ERR_PREMATURE_EOF; } word_list
                                        { $$.text = read_define_pattern($2.text); scan.append_blank = false;
                                          scan.keyword_anywhere = true; }
    ;

local_part
    : %empty                            { scan.keyword_anywhere = false; }
    | LOCAL { scan.keyword_anywhere = false; } local_names
                                        { scan.delimiter = ')'; scan.append_blank = false;
                                          scan.local_mode = false; }
    ;

local_names
    : word_list                         { read_local_names($1.text); }
    ;

macro_name
    : name_word                         { begin_call($1.text); }
    ;

arguments
    : NO_ARGUMENTS
    | argument_item more_arguments      { expand_macro(cs.current_call); }
    ;

more_arguments
    : ARGUMENTS_END
    | argument_item more_arguments
    ;

argument_item
    : text_arg argument_end             { store_argument($2.text, $1.text); }
    ;

argument_end
    : ARGUMENT_END                      { $$.text = argument_done();
                                          if (scan.pending_token != T_ARGUMENTS_END)
                                              push_call_state(cs.current_call); }
    ;

word_list
    : name_word                         { $$ = $1; }
    | blank_off METACHAR call_form { finish_nested_call(); scan.append_blank = true; } word_list
                                        { $$ = $5; }
    ;

text_arg
    : name_word                         { $$ = $1; }
    | METACHAR call_form { finish_nested_call(); } text_arg
                                        { $$ = $4; }
    | starred_text                      { $$ = $1; }
    ;

starred_text
    : STARRED_WORD                      { $$ = $1; scan.starred_definition = false; }
    | METACHAR STARRED_WORD { finish_nested_call(); starred_word_done($2.text); } starred_text
                                        { $$ = $4; }
    ;

expression_argument
    : expression_on expression          { emit_code(STEP_END); run_code(); }
    ;

code_mark
    : %empty                            { $$.number = ex.code_start; ex.code_start = ex.code_end; }
    ;

call_done_in_expression
    : %empty                            { finish_call_in_expression(); expand_result_text();
                                          scan.expression_mode = true; $$.number = calls_in_expressions(); }
    ;

expression
    : number_term operand_calls         { $$ = $1; }
    | METACHAR code_mark call_form call_done_in_expression expression %prec CALL_IN_EXPRESSION
                                        { $$ = $5; ex.code_start = static_cast<int>($2.number); }
    | expression OR expression          { emit_operator(T_OR); }
    | expression XOR expression         { emit_operator(T_XOR); }
    | expression AND expression         { emit_operator(T_AND); }
    | expression GT expression          { emit_operator(T_GT); }
    | expression GE expression          { emit_operator(T_GE); }
    | expression LE expression          { emit_operator(T_LE); }
    | expression LT expression          { emit_operator(T_LT); }
    | expression NE expression          { emit_operator(T_NE); }
    | expression EQ expression          { emit_operator(T_EQ); }
    | expression PLUS expression        { emit_operator(T_PLUS); }
    | expression MINUS expression       { emit_operator(T_MINUS); }
    | expression TIMES expression       { emit_operator(T_TIMES); }
    | expression DIVIDE expression      { emit_operator(T_DIVIDE); }
    | expression MOD expression         { emit_operator(T_MOD); }
    | expression SHR expression         { emit_operator(T_SHR); }
    | expression SHL expression         { emit_operator(T_SHL); }
    | '(' expression ')'                { $$ = $2; }
    | PLUS expression %prec UNARY       { $$ = $2; emit_prefix(T_PLUS); }
    | MINUS expression %prec UNARY      { $$ = $2; emit_prefix(T_MINUS); }
    | HIGH expression                   { $$ = $2; emit_prefix(T_HIGH); }
    | LOW expression                    { $$ = $2; emit_prefix(T_LOW); }
    | NOT expression                    { $$ = $2; emit_prefix(T_NOT); }
    | error                             { if (recovery_makes_no_progress()) YYABORT;
                                          recover_in_expression($0.number); yyerrok; yyclearin;
                                          $$.number = emit_code(STEP_PUSH); emit_code(1); }
    ;

number_term
    : NUMBER                            { $$.number = emit_code(STEP_PUSH); emit_code(static_cast<int16_t>($1.number)); }
    ;

operand_calls
    : operand_calls METACHAR code_mark call_form call_done_in_expression
                                        { ex.code_start = static_cast<int>($3.number); }
    | %empty
    ;

string_operand
    : text_arg                          { $$ = $1; }
    ;

name_word
    : TEXT
    | MACRO_NAME
    | VARIABLE_NAME
    ;

%%

int next_grammar_token()
{
    int t;
    if (scan.pending_token) {
        t = scan.pending_token;
        scan.pending_token = 0;
    } else {
        t = next_token();
    }
    track_paren(t);
    switch (t) {
    case T_EVAL:
    case T_REPEAT:
    case T_IF:
        scan.expression_mode = true;
        break;
    case T_WHILE:
        if (!in.reading_expansion) {
            unread_pending();
            scan.while_pending = true;
        }
        scan.expression_mode = true;
        break;
    case '(':
        scan.open_paren_token = false;
        break;
    case ')':
        scan.delimiter = ' ';
        break;
    case ',':
        scan.delimiter = ')';
        break;
    case T_DEFINE:
        scan.body_from_current_depth = true;
        scan.open_paren_token = true;
        break;
    case T_THEN:
        if (!scan.then_taken) {
            unread_pending();
            scan.skip_group_flag = true;
        }
        scan.keyword_anywhere = false;
        scan.then_taken = false;
        break;
    case T_ELSE:
        if (!scan.else_taken) {
            unread_pending();
            scan.skip_group_flag = true;
        }
        scan.keyword_anywhere = false;
        scan.else_taken = false;
        break;
    case T_FI:
        scan.else_taken = false;
        scan.keyword_anywhere = false;
        break;
    case T_LOCAL:
        scan.local_mode = true;
        break;
    case T_ARGUMENTS_END:
        scan.pattern_argument_mode = false;
        break;
    default:
        break;
    }
    scan.previous_token = t;
    return t;
}

// A token other than a number carries the count of calls begun inside expressions and not yet
// ended: an expression that begins after the token and meets an error finds there which of
// those calls it began itself.
static int yylex(YYSTYPE *value)
{
    int t = next_grammar_token();
    value->text = scan.token_string;
    value->list = scan.token_lines;
    value->number = t == T_NUMBER ? scan.token_number : calls_in_expressions();
    return t < 0 ? 0 : t;
}

int parse_source() { return yyparse() == 0 ? 0 : 1; }

void finish_source_call()
{
    write_call_result();
    call_end();
}

static void write_call_result()
{
    put_text(result_text());
    scan.call_mode = false;
    reset_result_text();
    scan.literal_mode = false;
}

static void call_end()
{
    pool_release();
    if (!cs.include_entered)
        trace_pop_pair();
    else
        cs.include_entered = false;
    gram.pending_error = -1;
    gram.error_reported = false;
}

void skip_rest_of_group()
{
    int d = scan.paren_depth - 1;
    if (d < 0)
        d = 0;
    unread_pending();
    while (scan.paren_depth > d) {
        int ch = next_char();
        scan.current_char = ch;
        if (ch == -1)
            break;
        track_paren(ch);
        count_newline(ch);
    }
    scan.paren_depth = d + 1;
    scan.exit_skip_blocked = true;
    // The closing ')' is read next (also when it was the look-ahead that recovery discarded).
    if (scan.current_char == ')')
        unread_char(scan.current_char);
}

// A recovery that keeps meeting the same error without the input moving on would never end:
// after many such rounds the parser gives up. The position is where reading stands, not how many
// characters were delivered: a recovery that puts a ')' back and meets it again delivers one
// character per round without moving on.
static bool recovery_makes_no_progress()
{
    struct Position {
        unsigned long pieces_read;
        int line_index;
        bool reading_expansion;
        long read_position;
        bool operator!=(const Position &o) const
        {
            return pieces_read != o.pieces_read || line_index != o.line_index ||
                   reading_expansion != o.reading_expansion || read_position != o.read_position;
        }
    };
    static Position last{~0ul, -1, false, -1};
    static int rounds = 0;
    const Position now{in.pieces_read, in.line_index, in.reading_expansion, in.reading_expansion ? in.read_position : 0};
    if (now != last) {
        last = now;
        rounds = 0;
        return false;
    }
    return ++rounds > 100;
}

void begin_expression_call()
{
    ExpressionCall c;
    c.state_top = cs.state.top;
    c.trace_top = cs.trace.top;
    c.code_start = ex.code_start;
    c.code_end = ex.code_end;
    c.current_call = cs.current_call;
    c.parameter_index = cs.parameter_index;
    c.saved_text = *result_text() ? pool_copy(result_text()) : nullptr;   // (mostly empty)
#define SAVE_MODE(name) c.name = scan.name;
    EXPRESSION_CALL_SCANNER_MODES(SAVE_MODE)
#undef SAVE_MODE
    gram.expression_calls.push_back(c);
}

void end_expression_call()
{
    if (!gram.expression_calls.empty())
        gram.expression_calls.pop_back();
}

// The calls an expression began and an error cut short are given up: the stacks, the code list
// and the scanner's modes return to where the expression stood before the first of them, so the
// rest of the input is read as the expression's again. The call trace keeps pairs of expansions
// still being read (they leave it when they end).
static void unwind_calls_in_expression(long calls_before)
{
    auto &calls = gram.expression_calls;
    if (calls_before < 0 || calls_before >= static_cast<long>(calls.size()))
        return;
    const ExpressionCall c = calls[static_cast<size_t>(calls_before)];
    calls.resize(static_cast<size_t>(calls_before));
    if (c.state_top <= cs.state.top)
        cs.state.top = c.state_top;
    bool expansion_above = false;
    for (int i = c.trace_top + 1; i < cs.trace.top; i += 2)
        expansion_above = expansion_above || cs.trace.slots[i] == TRACE_EXPANSION;
    while (!expansion_above && cs.trace.top > c.trace_top)
        trace_pop_pair();
    ex.code_start = c.code_start;
    ex.code_end = c.code_end;
    cs.current_call = c.current_call;
    cs.parameter_index = c.parameter_index;
    reset_result_text();
    if (c.saved_text)
        set_result_string(c.saved_text);
#define RESTORE_MODE(name) scan.name = c.name;
    EXPRESSION_CALL_SCANNER_MODES(RESTORE_MODE)
#undef RESTORE_MODE
    scan.call_started = false;
}

static void recover_in_expression(long calls_before)
{
    unwind_calls_in_expression(calls_before);
    scan.expression_error = true;
    skip_rest_of_group();
    scan.expression_mode = true;   // what follows is the rest of the expression: its ')'
}

static void recover_at_source_level()
{
    if (!gram.error_reported) {
        if (gram.pending_error >= 0) {
            report_error(gram.pending_error);
            if (gram.pending_error == ERR_MISSING_THEN)
                unread_char(scan.current_char);
            if (gram.pending_error == ERR_PREMATURE_EOF && scan.current_char != -1)
                report_error(ERR_MISSING_BALANCED_STRING);
            gram.pending_error = -1;
        } else if (scan.current_char == -1) {
            report_error(ERR_PREMATURE_EOF);
        } else if (scan.expression_mode) {
            report_error(ERR_ILLEGAL_EXPRESSION);
        } else {
            report_error(ERR_SYNTAX);
        }
    }
    scan.call_started = false;
    scan.body_from_current_depth = false;
    scan.then_taken = false;
    scan.else_taken = false;
    scan.while_pending = false;
    scan.repeat_pending = false;
    scan.skip_group_flag = false;
    scan.open_paren_token = false;
    scan.group_end_flag = false;
    scan.exit_pending = false;
    in.include_popped = false;
    in.writing_expansion = false;
    cs.keep_position = false;
    in.raw_expansion_read = false;
    in.include_line = false;
    scan.pattern_argument_mode = false;
    scan.starred_definition = false;
    scan.expression_mode = false;
    gram.error_reported = false;
    scan.keyword_anywhere = false;
    cs.include_entered = false;

    clear_value_stack();
    state_stack_clear();
    gram.expression_calls.clear();
    trace_clear();
    clear_repeat_stack();
    reset_result_text();
    macro_reset();

    scan.call_mode = false;
    scan.paren_depth = 0;
    scan.pending_token = 0;
    if (scan.current_char == scan.metachar)
        unread_char(scan.current_char);
}
