// node.cpp - linked nodes holding copies of symbol records (see node.h).
#include "node.h"

#include <new>

#include "error.h"

// Builds and takes apart linked lists by returning the resulting first node, so a caller must
// store that result in place of its old pointer.
Node *nod_new(const outname &rec, Node *next)
{
    Node *node = new (std::nothrow) Node;
    if (node == nullptr)
        err_fatal("out of memory in nod_new()");
    node->rec = rec;
    node->next = next;
    return node;
}

void nod_free(Node *node)
{
    delete node;
}

Node *nod_prefix(Node *node, Node *list)
{
    if (node == nullptr)
        return list;
    node->next = list;
    return node;
}

Node *nod_tail(Node *node)
{
    Node *next = node->next;
    nod_free(node);
    return next;
}

Node *nod_reverse(Node *list)
{
    Node *reversed = nullptr;
    while (list != nullptr) {
        // Turning the link below destroys the only path to the remaining nodes, so the successor
        // is saved first.
        Node *next = list->next;
        list->next = reversed;
        reversed = list;
        list = next;
    }
    return reversed;
}
