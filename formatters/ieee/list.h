// list.h - lists of value pairs, appended at the tail.
//
// Each list node holds two 32-bit values. The type generator keeps one node
// per procedure (its type index and frame size); the line-number generator
// keeps the start addresses of the open procedures of a language-2 module.
#pragma once

#include <cstdint>

struct ListData {
    int32_t a;
    int32_t b;
};

struct ListNode {
    ListData data;
    ListNode *next;
};

struct List {
    ListNode *head = nullptr;
    ListNode *tail = nullptr;
    long count = 0;
};

// Prepares an empty list; fatal "lis_init() on non-empty list" when it is not empty.
void lis_init(List &list);

// Appends (a, b) at the tail; fatal "out of memory in lis_append()".
void lis_append(List &list, int32_t a, int32_t b);

// The data of the first and of the last node; nullptr for an empty list.
ListData *lis_head(const List &list);
ListData *lis_tail(const List &list);

// The data of the i-th node counting from 1 (i below 1 gives the first);
// nullptr when the list has fewer than i nodes.
ListData *lis_current(const List &list, long i);

// Drops the first node; fatal "cannot remove from empty list".
void lis_remove(List &list);

// Keeps the first i nodes and drops the rest; fatal "cannot remove from
// empty list" when the list is empty.
void lis_remove_last(List &list, long i);

// Drops every node (no message for an empty list).
void lis_clear(List &list);
