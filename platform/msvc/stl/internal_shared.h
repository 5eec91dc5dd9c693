// What the statically linked parts of Microsoft's standard library take from the runtime's
// internal header: no application domains, and the runtime's heap helpers over the C runtime's
// heap.
#pragma once
#include <stdlib.h>

#define __PURE_APPDOMAIN_GLOBAL

#ifdef __cplusplus
#define _malloc_crt malloc
#define _calloc_crt calloc
#define _free_crt free
#define _malloc_crt_t(type, count) (static_cast<type*>(malloc(sizeof(type) * (count))))

// A block of the C runtime's heap, freed at the end of its owner's scope.
template <class T>
class __crt_unique_heap_ptr {
public:
    __crt_unique_heap_ptr() noexcept = default;
    explicit __crt_unique_heap_ptr(T* block) noexcept : block_(block) {}
    __crt_unique_heap_ptr(const __crt_unique_heap_ptr&) = delete;
    __crt_unique_heap_ptr& operator=(const __crt_unique_heap_ptr&) = delete;
    __crt_unique_heap_ptr(__crt_unique_heap_ptr&& other) noexcept : block_(other.detach()) {}
    __crt_unique_heap_ptr& operator=(__crt_unique_heap_ptr&& other) noexcept {
        attach(other.detach());
        return *this;
    }
    __crt_unique_heap_ptr& operator=(T* block) noexcept {
        attach(block);
        return *this;
    }
    ~__crt_unique_heap_ptr() { free(block_); }

    T* get() const noexcept { return block_; }
    T* detach() noexcept {
        T* const block = block_;
        block_ = nullptr;
        return block;
    }
    void attach(T* block) noexcept {
        free(block_);
        block_ = block;
    }
    explicit operator bool() const noexcept { return block_ != nullptr; }

private:
    T* block_ = nullptr;
};
#endif
