// Every form of the replaceable operator new and delete (single object and array, plain, sized
// and nothrow) for a test program or module, through the two functions given: ALLOCATE(size)
// returns a block or throws std::bad_alloc, RELEASE(block) takes one back (or null).
#pragma once

#include <cstddef>
#include <new>

// Expand this once, at global scope and outside any namespace, in a single translation unit, since
// these replace the program's global allocation functions. The two nothrow forms of new catch
// whatever ALLOCATE throws and return null instead. Every delete form, sized ones included, drops
// any extra argument and passes only the pointer on, so RELEASE must find a block's size on its
// own, as PoisonedHeap does from its header. RELEASE must also accept null, because delete of a
// null pointer reaches it unchanged.
#define ZOR_REPLACE_OPERATOR_NEW(ALLOCATE, RELEASE)                                  \
    void* operator new(size_t size) { return ALLOCATE(size); }                        \
    void* operator new[](size_t size) { return ALLOCATE(size); }                      \
    void* operator new(size_t size, const std::nothrow_t&) noexcept {                 \
        try {                                                                         \
            return ALLOCATE(size);                                                    \
        } catch (...) {                                                               \
            return nullptr;                                                           \
        }                                                                             \
    }                                                                                 \
    void* operator new[](size_t size, const std::nothrow_t&) noexcept {               \
        try {                                                                         \
            return ALLOCATE(size);                                                    \
        } catch (...) {                                                               \
            return nullptr;                                                           \
        }                                                                             \
    }                                                                                 \
    void operator delete(void* p) noexcept { RELEASE(p); }                            \
    void operator delete[](void* p) noexcept { RELEASE(p); }                          \
    void operator delete(void* p, size_t) noexcept { RELEASE(p); }                    \
    void operator delete[](void* p, size_t) noexcept { RELEASE(p); }                  \
    void operator delete(void* p, const std::nothrow_t&) noexcept { RELEASE(p); }     \
    void operator delete[](void* p, const std::nothrow_t&) noexcept { RELEASE(p); }
