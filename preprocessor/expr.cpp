// expr.cpp - the code list of expressions, the value stack, the operator steps, EVAL's finishing
// step and SET.
//
// An expression is compiled while it is parsed: operands push constants, operators follow their
// operands (postfix), and the calling built-in adds its finishing steps and the end mark. run_code
// then runs the list from code_start and discards it. Arithmetic is on 32-bit two's-complement
// values; results pass through the 16-bit number text.
#include "expr.h"

#include "builtin.h"
#include "diag.h"
#include "grammar.h"
#include "result.h"
#include "scanner.h"
#include "stacks.h"
#include "symbols.h"
#include "tokens.h"

Expressions ex;

int emit_code(int32_t entry)
{
    if (ex.code_end >= CODE_SIZE) {
        report_error(ERR_MACRO_STACK_OVERFLOW);
        gram.error_reported = true;
        return ex.code_end;
    }
    ex.code[ex.code_end] = entry;
    return ex.code_end++;
}

void push_value(int32_t v)
{
    if (ex.value_top >= VALUE_STACK_SIZE) {
        report_error(ERR_MACRO_STACK_OVERFLOW);
        return;
    }
    ex.values[ex.value_top++] = v;
}

int32_t pop_value()
{
    if (ex.value_top == 0)
        return 0;
    return ex.values[--ex.value_top];
}

void clear_value_stack() { ex.value_top = 0; }

Step infix_step(int token)
{
    switch (token) {
    case T_PLUS: return STEP_ADD;
    case T_MINUS: return STEP_SUB;
    case T_TIMES: return STEP_MUL;
    case T_DIVIDE: return STEP_DIV;
    case T_MOD: return STEP_MOD;
    case T_SHL: return STEP_SHL;
    case T_SHR: return STEP_SHR;
    case T_EQ: return STEP_EQ;
    case T_NE: return STEP_NE;
    case T_LT: return STEP_LT;
    case T_LE: return STEP_LE;
    case T_GT: return STEP_GT;
    case T_GE: return STEP_GE;
    case T_AND: return STEP_AND;
    case T_OR: return STEP_OR;
    case T_XOR: return STEP_XOR;
    default: return STEP_END;
    }
}

Step prefix_step(int token)
{
    switch (token) {
    case T_PLUS: return STEP_PLUS;
    case T_MINUS: return STEP_NEGATE;
    case T_HIGH: return STEP_HIGH;
    case T_LOW: return STEP_LOW;
    case T_NOT: return STEP_NOT;
    default: return STEP_END;
    }
}

static int32_t wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

static void binary_step(Step step)
{
    int64_t a = pop_value();
    int64_t b = pop_value();
    switch (step) {
    case STEP_ADD: push_value(wrap(b + a)); break;
    case STEP_SUB: push_value(wrap(b - a)); break;
    case STEP_MUL: push_value(wrap(b * a)); break;
    case STEP_DIV:
    case STEP_MOD:
        if (a == 0) {
            // nothing is pushed: the left operand stays on the stack
            scan.expression_error = true;
            push_value(static_cast<int32_t>(b));
        } else {
            push_value(wrap(step == STEP_DIV ? b / a : b % a));
        }
        break;
    case STEP_SHL: {
        int n = static_cast<int>(a & 0xff);
        push_value(n >= 32 ? 0 : wrap(static_cast<int64_t>(static_cast<uint32_t>(b) << n)));
        break;
    }
    case STEP_SHR: {
        int n = static_cast<int>(a & 0xff);
        int32_t v = static_cast<int32_t>(b);
        push_value(n >= 32 ? (v < 0 ? -1 : 0) : (v >> n));
        break;
    }
    case STEP_EQ: push_value(b == a); break;
    case STEP_NE: push_value(b != a); break;
    case STEP_LT: push_value(b < a); break;
    case STEP_LE: push_value(b <= a); break;
    case STEP_GT: push_value(b > a); break;
    case STEP_GE: push_value(b >= a); break;
    case STEP_AND: push_value(wrap(b & a)); break;
    case STEP_OR: push_value(wrap(b | a)); break;
    case STEP_XOR: push_value(wrap(b ^ a)); break;
    default: break;
    }
}

// EVAL's finishing step: the value (0 after an error) becomes the call's number text.
static void eval_finish()
{
    int32_t v;
    if (scan.expression_error) {
        report_error(ERR_ILLEGAL_EXPRESSION);
        v = 0;
    } else {
        v = pop_value();
    }
    format_number(v);
    scan.expression_mode = false;
    trace_set_top_kind(TRACE_BUILTIN);
}

// The condition of IF and WHILE: the lowest bit of the number text.
static void low_bit_test()
{
    int16_t v = read_hex_value(result_text());
    push_value(v & 1);
    reset_result_text();
}

void run_code()
{
    int ip = ex.code_start;
    while (ip < ex.code_end) {
        int32_t step = ex.code[ip++];
        if (step == STEP_END)
            break;
        switch (step) {
        case STEP_PUSH:
            push_value(ip < ex.code_end ? ex.code[ip] : 0);
            ++ip;
            break;
        case STEP_NOT: push_value(~pop_value()); break;
        case STEP_NEGATE: push_value(wrap(-static_cast<int64_t>(pop_value()))); break;
        case STEP_PLUS: push_value(pop_value()); break;
        case STEP_HIGH: push_value((pop_value() >> 8) & 0xff); break;
        case STEP_LOW: push_value(pop_value() & 0xff); break;
        case STEP_EVAL_FINISH: eval_finish(); break;
        case STEP_LOW_BIT: low_bit_test(); break;
        case STEP_IF_CONDITION: step_if_condition(); break;
        case STEP_WHILE_CONDITION: step_while_condition(); break;
        case STEP_REPEAT_COUNT: step_repeat_count(); break;
        default: binary_step(static_cast<Step>(step)); break;
        }
    }
    ex.code_end = ex.code_start;
    scan.expression_error = false;
}

void set_action(const char *name)
{
    if (!scan.literal_mode) {
        normalize_name(name ? name : "");
        if (!check_identifier())
            return;   // the call then yields the value's text
        assign_number_variable(read_hex_value(result_text()));
    }
    reset_result_text();
}
