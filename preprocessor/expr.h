// expr.h - expressions compiled to a code list and run on a value stack.
#pragma once
#include <cstdint>

enum Step : int32_t {
    STEP_END = 0,
    STEP_PUSH = 1,
    STEP_ADD, STEP_SUB, STEP_MUL, STEP_DIV, STEP_MOD, STEP_SHL, STEP_SHR,
    STEP_EQ, STEP_NE, STEP_LT, STEP_LE, STEP_GT, STEP_GE,
    STEP_AND, STEP_OR, STEP_XOR,
    STEP_NOT, STEP_NEGATE, STEP_PLUS, STEP_HIGH, STEP_LOW,
    STEP_EVAL_FINISH, STEP_LOW_BIT, STEP_IF_CONDITION, STEP_WHILE_CONDITION, STEP_REPEAT_COUNT,
};

constexpr int CODE_SIZE = 2000;
constexpr int VALUE_STACK_SIZE = 256;

struct Expressions {
    int32_t code[CODE_SIZE] = {};
    int code_end = 0;
    int code_start = 0;
    int32_t values[VALUE_STACK_SIZE] = {};
    int value_top = 0;
};
extern Expressions ex;

int emit_code(int32_t entry);
void run_code();
void push_value(int32_t v);
int32_t pop_value();
void clear_value_stack();
// Step for an infix operator token (T_PLUS ...), or for a prefix one.
Step infix_step(int token);
Step prefix_step(int token);

// SET's assignment once its expression has been run (the value is in the result text).
void set_action(const char *name);
