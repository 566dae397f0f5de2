// node.h - linked nodes holding copies of symbol records.
//
// The parser keeps the records it must look at again later (the members of a
// struct, which are written after the struct's own type record) in singly
// linked node lists. A node owns a copy of its record, since the reader's
// record buffer is overwritten by the next symbol read.
#pragma once

#include "loadfile.h"

struct Node {
    outname rec;
    Node *next;
};

// A new node holding a copy of `rec`, linked in front of `next`.
// Fatal "out of memory in nod_new()" when no memory is left.
Node *nod_new(const outname &rec, Node *next);

void nod_free(Node *node);

// Puts `node` in front of `list` and returns the new list; an absent node
// (nullptr) leaves the list as it is.
Node *nod_prefix(Node *node, Node *list);

// Frees `node` and returns its successor.
Node *nod_tail(Node *node);

// The list in reverse order (the links are turned in place).
Node *nod_reverse(Node *list);
