// The allocation functions as Microsoft's runtime declares them. Their definitions are each
// module's own (platform/msvc/runtime), over the C runtime's heap, which the process shares.
#pragma once

#include <vcruntime.h>

#pragma pack(push, 8)

extern "C++" {

namespace std {
// The tag that picks the overloads taking const std::nothrow_t&; its explicit defaulted
// constructor means a bare {} cannot convert to it, so a caller names a nothrow_t object such as
// std::nothrow.
struct nothrow_t {
    explicit nothrow_t() = default;
};
extern const nothrow_t nothrow;

// A scoped enum over size_t with no enumerators: an alignment is passed by casting a number to it,
// and its distinct type is what selects the aligned overloads below.
enum class align_val_t : size_t {};
}  // namespace std

// The throwing forms; each has a noexcept nothrow twin that takes std::nothrow.
[[nodiscard]] void* __cdecl operator new(size_t size);
[[nodiscard]] void* __cdecl operator new(size_t size, const std::nothrow_t&) noexcept;
[[nodiscard]] void* __cdecl operator new[](size_t size);
[[nodiscard]] void* __cdecl operator new[](size_t size, const std::nothrow_t&) noexcept;
void __cdecl operator delete(void* block) noexcept;
void __cdecl operator delete(void* block, const std::nothrow_t&) noexcept;
void __cdecl operator delete[](void* block) noexcept;
void __cdecl operator delete[](void* block, const std::nothrow_t&) noexcept;
// Sized forms: the size passed is the one the block was allocated with.
void __cdecl operator delete(void* block, size_t size) noexcept;
void __cdecl operator delete[](void* block, size_t size) noexcept;

// Aligned forms, used for types aligned beyond the default; a block from an aligned new goes back
// through the aligned delete of the same kind.
[[nodiscard]] void* __cdecl operator new(size_t size, std::align_val_t alignment);
[[nodiscard]] void* __cdecl operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept;
[[nodiscard]] void* __cdecl operator new[](size_t size, std::align_val_t alignment);
[[nodiscard]] void* __cdecl operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept;
void __cdecl operator delete(void* block, std::align_val_t alignment) noexcept;
void __cdecl operator delete(void* block, std::align_val_t alignment, const std::nothrow_t&) noexcept;
void __cdecl operator delete[](void* block, std::align_val_t alignment) noexcept;
void __cdecl operator delete[](void* block, std::align_val_t alignment, const std::nothrow_t&) noexcept;
void __cdecl operator delete(void* block, size_t size, std::align_val_t alignment) noexcept;
void __cdecl operator delete[](void* block, size_t size, std::align_val_t alignment) noexcept;

#ifndef __PLACEMENT_NEW_INLINE
#define __PLACEMENT_NEW_INLINE
// The placement forms allocate nothing and return the address given; each guard macro keeps its
// pair from being defined twice in one unit.
[[nodiscard]] inline void* __cdecl operator new(size_t, void* where) noexcept { return where; }
// Called only when a constructor run by placement new throws; there is nothing to free.
inline void __cdecl operator delete(void*, void*) noexcept {}
#endif
#ifndef __PLACEMENT_VEC_NEW_INLINE
#define __PLACEMENT_VEC_NEW_INLINE
[[nodiscard]] inline void* __cdecl operator new[](size_t, void* where) noexcept { return where; }
inline void __cdecl operator delete[](void*, void*) noexcept {}
#endif

}  // extern "C++"

#pragma pack(pop)
