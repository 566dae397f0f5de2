// storage.h - heap allocation and the storage pool.
//
// Heap areas (xmalloc) live until freed; a failed allocation ends the run with "out of memory".
// The pool hands out texts that only live while one source element is processed: the grammar takes
// marks and releases everything allocated since the last mark. Block k of the pool is
// (k + 1) x 1000 bytes; earlier blocks stay allocated while a later one is current.
#pragma once
#include <cstddef>
#include <cstdint>

struct Definition;

struct Pool {
    char *blocks[10001] = {};        // block k, once allocated, holds (k + 1) x 1000 bytes (or more)
    size_t block_size[10001] = {};   // its real size (a big request gets a bigger block)
    int block_index = 0;             // the block allocations are taken from
    char *block = nullptr;
    size_t used = 0;                 // bytes handed out from that block
    uint16_t mark_stack[10000] = {};
    int mark_top = 0;
    const char *mark_file = nullptr; // current file name at the latest mark (the pointer, not a copy)
    const char *pair_file[5000] = {};   // the current file name when each pair was pushed
    int mark_saved_block = 0;
    int mark_saved_used = 0;
};
extern Pool pool;

void *xmalloc(size_t size);
void free_storage(void *p);
char *heap_copy(const char *text);          // xmalloc'ed copy
void install_out_of_memory_handler();       // makes a failing `new` end the run like xmalloc

void pool_init();
void *pool_alloc(size_t n);
void pool_mark();
void pool_release();
char *pool_copy(const char *text);
char *pool_concat(const char *a, const char *b);   // a followed by b, in the pool

// Empties a definition record so that it can be filled again (redefinition of an inactive macro).
void free_definition(Definition *d);
