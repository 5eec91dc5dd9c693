// Memory for the entries of the configuration's tables: handed out from a few blocks, in
// order, and given back all at once with the tables. A large file has thousands of rows, and
// an allocation each costs more than reading them (several times more on some heaps).
// std::pmr's monotonic resource would do the same, but Microsoft's runtime keeps its default
// resource in a satellite DLL (msvcp140_1.dll): one more DLL mapped at the client's start.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

class TableMemory {
public:
    TableMemory() = default;
    ~TableMemory() {
        while (blocks_) {
            Block* next = blocks_->next;
            ::operator delete(blocks_);
            blocks_ = next;
        }
    }
    TableMemory(const TableMemory&) = delete;
    TableMemory& operator=(const TableMemory&) = delete;

    // bytes aligned to alignment (at most that of std::max_align_t); throws std::bad_alloc.
    void* Allocate(size_t bytes, size_t alignment) {
        size_t at = (used_ + alignment - 1) & ~(alignment - 1);
        if (!blocks_ || at > blocks_->size || blocks_->size - at < bytes) {
            // Each block twice the last (the first small: most files are), and never less than asked.
            size_t size = blocks_ ? blocks_->size * 2 : kFirstBlock;
            if (size > kLargestBlock) size = kLargestBlock;
            if (size < bytes) size = bytes;
            Block* block = static_cast<Block*>(::operator new(sizeof(Block) + size));
            block->next = blocks_;
            block->size = size;
            blocks_ = block;
            at = 0;
        }
        used_ = at + bytes;
        return reinterpret_cast<char*>(blocks_ + 1) + at;
    }

private:
    static constexpr size_t kFirstBlock = 1024;
    static constexpr size_t kLargestBlock = 64 * 1024;
    struct alignas(std::max_align_t) Block {
        Block* next;
        size_t size;  // bytes behind the header
    };
    Block* blocks_ = nullptr;  // the newest first; owned
    size_t used_ = 0;          // bytes of the newest block handed out
};

// A table's allocator: its entries in the configuration's TableMemory, given back with it. A
// copy of a table (a container made as a copy) lives on the heap instead, on its own.
template <class T>
struct TableAllocator {
    using value_type = T;
    using propagate_on_container_copy_assignment = std::false_type;
    using propagate_on_container_move_assignment = std::false_type;
    using propagate_on_container_swap = std::false_type;

    TableMemory* memory = nullptr;  // not owned; null: the heap

    TableAllocator() = default;
    explicit TableAllocator(TableMemory* m) : memory(m) {}
    template <class U>
    TableAllocator(const TableAllocator<U>& other) : memory(other.memory) {}

    T* allocate(size_t n) {
        if (!memory) return std::allocator<T>().allocate(n);
        if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(memory->Allocate(n * sizeof(T), alignof(T)));
    }
    void deallocate(T* p, size_t n) {
        if (!memory) std::allocator<T>().deallocate(p, n);
    }
    TableAllocator select_on_container_copy_construction() const { return TableAllocator(); }

    template <class U>
    bool operator==(const TableAllocator<U>& other) const {
        return memory == other.memory;
    }
    template <class U>
    bool operator!=(const TableAllocator<U>& other) const {
        return memory != other.memory;
    }
};
