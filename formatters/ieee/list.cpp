// list.cpp - lists of value pairs, appended at the tail (see list.h).
#include "list.h"

#include <new>

#include "error.h"

// Keeps a singly linked list whose head, tail and count change together. The tail pointer lets
// appending and reading the newest node skip the walk that other positions need from the head.
// Both pointers are null when the list is empty, a state the removals restore and the next append
// depends on.
void lis_init(List &list)
{
    if (list.head != nullptr)
        err_fatal("lis_init() on non-empty list");
    list.tail = nullptr;
    list.count = 0;
}

void lis_append(List &list, int32_t a, int32_t b)
{
    ListNode *node = new (std::nothrow) ListNode;
    if (node == nullptr)
        err_fatal("out of memory in lis_append()");
    node->data = {a, b};
    node->next = nullptr;
    if (list.tail == nullptr)
        list.head = node;
    else
        list.tail->next = node;
    list.tail = node;
    list.count++;
}

ListData *lis_head(const List &list)
{
    return list.head ? &list.head->data : nullptr;
}

ListData *lis_tail(const List &list)
{
    return list.tail ? &list.tail->data : nullptr;
}

ListData *lis_current(const List &list, long i)
{
    if (i > list.count)
        return nullptr;
    if (i == list.count)  // the usual request: the newest node
        return lis_tail(list);
    ListNode *node = list.head;
    // The head counts as node 1, so i = 3 takes two steps, and an i of 0 or below takes none.
    for (long k = 1; node != nullptr && k < i; k++)
        node = node->next;
    return node ? &node->data : nullptr;
}

void lis_remove(List &list)
{
    ListNode *node = list.head;
    if (node == nullptr)
        err_fatal("cannot remove from empty list");
    list.head = node->next;
    // Without this, the tail would still point at the node deleted below and the next append would
    // write through it.
    if (list.head == nullptr)
        list.tail = nullptr;
    list.count--;
    delete node;
}

void lis_remove_last(List &list, long i)
{
    if (list.head == nullptr)
        err_fatal("cannot remove from empty list");
    ListNode *keep_last = nullptr;  // the i-th node, which becomes the tail
    ListNode *node = list.head;
    long kept = 0;
    // With four nodes and i = 2, this stops with keep_last on the second and node on the third,
    // the first to be freed. An i of 0 leaves keep_last null, which empties the list.
    while (node != nullptr && kept < i) {
        keep_last = node;
        node = node->next;
        kept++;
    }
    if (keep_last == nullptr)
        list.head = nullptr;
    else
        keep_last->next = nullptr;
    list.tail = keep_last;
    list.count = kept;
    while (node != nullptr) {
        ListNode *next = node->next;
        delete node;
        node = next;
    }
}

void lis_clear(List &list)
{
    while (list.head != nullptr)
        lis_remove(list);
}
