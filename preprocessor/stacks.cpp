// stacks.cpp - fixed-size word stacks with their overflow reports, and the call trace.
#include "stacks.h"

#include "diag.h"
#include "storage.h"

CallStacks cs;

bool stack_push(WordStack &s, intptr_t v)
{
    if (s.top >= STACK_SIZE) {
        report_error(s.overflow_error);
        return false;
    }
    s.is_text[s.top] = false;
    s.slots[s.top++] = v;
    return true;
}

void push_text(WordStack &s, const char *t)
{
    if (stack_push(s, reinterpret_cast<intptr_t>(t)))
        s.is_text[s.top - 1] = true;
}

const char *pop_name(WordStack &s)
{
    if (s.top == 0)
        return nullptr;
    bool text = s.is_text[s.top - 1];
    intptr_t v = stack_pop(s);
    return text ? reinterpret_cast<const char *>(v) : nullptr;
}

const char *pop_text(WordStack &s)
{
    const char *t = pop_name(s);
    return t ? t : "";
}

intptr_t pop_number(WordStack &s)
{
    const bool text = s.is_text[s.top == 0 ? 0 : s.top - 1];
    const intptr_t v = stack_pop(s);
    return text ? 0 : v;
}

intptr_t stack_pop(WordStack &s)
{
    if (s.top == 0)
        return s.slots[0];
    return s.slots[--s.top];
}

void trace_push(const char *name, int kind)
{
    if (cs.trace.top + 2 > STACK_SIZE) {
        report_error(cs.trace.overflow_error);
        return;
    }
    // Each slot keeps its name in a string of its own that is reused, so a call allocates nothing.
    std::string &copy = cs.trace_names[cs.trace.top / 2];
    copy.assign(name ? name : "");
    cs.trace.slots[cs.trace.top++] = reinterpret_cast<intptr_t>(copy.c_str());
    cs.trace.slots[cs.trace.top++] = kind;
}

void trace_pop_pair()
{
    if (cs.trace.top < 2) {
        cs.trace.top = 0;
        return;
    }
    cs.trace.top -= 2;
    cs.trace.slots[cs.trace.top] = 0;
}

void trace_set_top_kind(int kind)
{
    if (cs.trace.top >= 2)
        cs.trace.slots[cs.trace.top - 1] = kind;
}

int trace_top_kind()
{
    if (cs.trace.top >= 2)
        return static_cast<int>(cs.trace.slots[cs.trace.top - 1]);
    return -1;
}

void trace_clear()
{
    while (cs.trace.top >= 2)
        trace_pop_pair();
    cs.trace.top = 0;
}

void state_stack_clear() { cs.state.top = 0; }
