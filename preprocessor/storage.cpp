// storage.cpp - heap allocation with its fatal error, and the storage pool with mark and release.
#include "storage.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "diag.h"
#include "input.h"
#include "symbols.h"

Pool pool;

void *xmalloc(size_t size)
{
    void *p = std::malloc(size ? size : 1);
    if (!p)
        fatal_error(ERR_OUT_OF_MEMORY);
    return p;
}

void free_storage(void *p) { std::free(p); }

char *heap_copy(const char *text)
{
    size_t n = std::strlen(text);
    char *p = static_cast<char *>(xmalloc(n + 1));
    std::memcpy(p, text, n + 1);
    return p;
}

static void out_of_memory() { fatal_error(ERR_OUT_OF_MEMORY); }

void install_out_of_memory_handler() { std::set_new_handler(out_of_memory); }

static size_t block_length(int k) { return static_cast<size_t>(k + 1) * 1000; }

void pool_init()
{
    pool.blocks[0] = static_cast<char *>(xmalloc(block_length(0)));
    pool.block_size[0] = block_length(0);
    pool.block = pool.blocks[0];
    pool.block_index = 0;
    pool.used = 0;
    pool.mark_top = 0;
}

// Opens block k + 1; a request larger than its normal size gets a block big enough for it.
static bool open_next_block(size_t n)
{
    int k = pool.block_index;
    if (k >= 10000) {
        report_error(ERR_POOL_OVERFLOW);
        return false;
    }
    k += 1;
    size_t size = block_length(k);
    if (size < n + 2)
        size = n + 2;
    pool.blocks[k] = static_cast<char *>(xmalloc(size));
    pool.block_size[k] = size;
    pool.block_index = k;
    pool.block = pool.blocks[k];
    pool.used = 0;
    return true;
}

void *pool_alloc(size_t n)
{
    // A text the expansion file could not hold cannot be read again: its growth ends the run.
    check_expansion_size(n);
    // At least one byte of a block always stays unused; the offset is made even first.
    size_t start = pool.used + (pool.used & 1);
    if (start + n > pool.block_size[pool.block_index] - 1) {
        if (!open_next_block(n)) {
            // Out of pool: the run cannot go on with storage it does not have.
            fatal_error(ERR_POOL_OVERFLOW);
        }
        start = 0;
    }
    void *p = pool.block + start;
    pool.used = start + n;
    return p;
}

static void mark_push(int v)
{
    if (pool.mark_top >= 10000) {
        report_error(ERR_MACRO_STACK_OVERFLOW);
        return;
    }
    pool.mark_stack[pool.mark_top++] = static_cast<uint16_t>(v);
}

static int mark_pop()
{
    if (pool.mark_top == 0)
        return 0;
    return pool.mark_stack[--pool.mark_top];
}

// Marks and releases are taken at each call at the grammar's outermost level, also while a macro's
// text is read: such a call is complete before the next begins, and what it needs later lives on
// the heap or in the expansion file. So a body that ends with a call of itself, which reads on
// without end, runs in the same pool space call after call.
void pool_mark()
{
    pool.mark_file = in.current_file_name;
    pool.mark_saved_block = pool.block_index;
    pool.mark_saved_used = static_cast<int>(pool.used);
    const int top = pool.mark_top;
    mark_push(pool.block_index);
    mark_push(static_cast<int>(pool.used));
    if (pool.mark_top == top + 2)
        pool.pair_file[top / 2] = pool.mark_file;
}

void pool_release()
{
    if (!pool.mark_file)
        return;
    // A release inside an include file does not undo a mark taken in another file. The file is
    // the one of the mark the release would undo: compared with the latest mark's instead, each
    // include call would leave its mark behind when the includer's next call comes, and a
    // source that includes a few thousand files would fill the mark stack.
    const char *file = pool.mark_top >= 2 ? pool.pair_file[pool.mark_top / 2 - 1] : pool.mark_file;
    if (!in.current_file_name || !file || (file != in.current_file_name && std::strcmp(file, in.current_file_name) != 0))
        return;
    pool.mark_saved_used = mark_pop();
    pool.mark_saved_block = mark_pop();
    while (pool.block_index > pool.mark_saved_block) {
        free_storage(pool.blocks[pool.block_index]);
        pool.blocks[pool.block_index] = nullptr;
        pool.block_index--;
    }
    pool.block = pool.blocks[pool.block_index];
    pool.used = static_cast<size_t>(pool.mark_saved_used);
}

char *pool_copy(const char *text)
{
    size_t n = std::strlen(text);
    char *p = static_cast<char *>(pool_alloc(n + 1));
    std::memcpy(p, text, n + 1);
    return p;
}

char *pool_concat(const char *a, const char *b)
{
    size_t na = std::strlen(a), nb = std::strlen(b);
    char *p = static_cast<char *>(pool_alloc(na + nb + 1));
    std::memcpy(p, a, na);
    std::memcpy(p + na, b, nb + 1);
    return p;
}

template <typename Node> static void delete_list(Node *&head)
{
    while (head) {
        Node *next = head->next;
        delete head;
        head = next;
    }
}

void free_definition(Definition *d)
{
    clear_definition_name(d);
    delete_list(d->parameters);
    delete_list(d->delimiters);
    delete_list(d->locals);
    delete_list(d->body);
    d->plan = BodyPlan();   // its references point to the parameters just freed
}
