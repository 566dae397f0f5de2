// stacks.cpp - fixed-size word stacks with their overflow reports, and the call trace.
#include "stacks.h"

#include "diag.h"
#include "storage.h"

CallStacks cs;

// Error 15 is reported once: until the expansions open at that point have ended, nothing more
// is reported and no expansion is begun (see macro_stack_has_room).
static void report_overflow(const WordStack &s)
{
    if (s.overflow_error == ERR_INPUT_STACK_OVERFLOW) {
        if (cs.input_overflowed)
            return;
        cs.input_overflowed = true;
    }
    report_error(s.overflow_error);
}

bool stack_push(WordStack &s, intptr_t v)
{
    if (s.top >= STACK_SIZE) {
        report_overflow(s);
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
        report_overflow(cs.trace);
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

void trace_drop_expansions(int base)
{
    int kept = base < 0 ? 0 : base & ~1;
    for (int r = kept; r + 1 < cs.trace.top; r += 2) {
        if (cs.trace.slots[r + 1] == TRACE_EXPANSION)
            continue;
        if (r != kept) {
            // A name kept in its slot's own string moves with the pair.
            std::string &from = cs.trace_names[r / 2];
            if (reinterpret_cast<const char *>(cs.trace.slots[r]) == from.c_str()) {
                cs.trace_names[kept / 2].swap(from);
                cs.trace.slots[kept] = reinterpret_cast<intptr_t>(cs.trace_names[kept / 2].c_str());
            } else {
                cs.trace.slots[kept] = cs.trace.slots[r];
            }
            cs.trace.slots[kept + 1] = cs.trace.slots[r + 1];
        }
        kept += 2;
    }
    if (kept < cs.trace.top)
        cs.trace.top = kept;
}

void state_stack_clear() { cs.state.top = 0; }
