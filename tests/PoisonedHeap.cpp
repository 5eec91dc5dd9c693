// A heap for one module that never reuses what it frees: each freed block is filled with a
// pattern and kept, and when the process ends every kept block is checked. A write into freed
// memory (an object used after its end) shows as a changed pattern: the process then ends with
// status 3 and says which block.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "ReplacedNew.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr unsigned char kFreed = 0xDD;
constexpr size_t kHeader = 16;  // keeps the block's size; the user's part stays aligned
constexpr size_t kKeptBlocks = 1 << 16;

struct Kept {
    unsigned char* block;
    size_t size;
};
// Plain statics, trivially destructible: they serve until the process is gone.
Kept kept[kKeptBlocks];
size_t keptCount = 0;
std::atomic_flag busy = ATOMIC_FLAG_INIT;
std::atomic<bool> checkArmed{false};

struct Hold {
    Hold() {
        while (busy.test_and_set(std::memory_order_acquire)) {
        }
    }
    ~Hold() { busy.clear(std::memory_order_release); }
};

void Fail() {
    std::fflush(stderr);
#ifdef _WIN32
    TerminateProcess(GetCurrentProcess(), 3);
#else
    _exit(3);
#endif
}

// Registered while the module is loaded, before any of its function-local statics is made (and
// before its first allocation): it runs after all their ends.
void CheckAtEnd() {
    Hold hold;
    size_t changed = 0;
    for (size_t i = 0; i < keptCount; ++i) {
        for (size_t b = 0; b < kept[i].size; ++b) {
            if (kept[i].block[b] != kFreed) {
                std::fprintf(stderr, "WRITE AFTER FREE: block of %zu bytes, at byte %zu\n", kept[i].size, b);
                ++changed;
                break;
            }
        }
    }
    if (changed) Fail();
    std::fprintf(stderr, "poisoned heap: %zu freed blocks unchanged\n", keptCount);
    std::fflush(stderr);
}

void ArmCheck() {
    if (!checkArmed.exchange(true)) std::atexit(CheckAtEnd);
}
const struct Armed {
    Armed() { ArmCheck(); }
} armed;

void* Allocate(size_t size) {
    ArmCheck();
    unsigned char* p = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (!p) throw std::bad_alloc();
    std::memcpy(p, &size, sizeof size);
    return p + kHeader;
}

void Release(void* user) {
    if (!user) return;
    unsigned char* p = static_cast<unsigned char*>(user) - kHeader;
    size_t size;
    std::memcpy(&size, p, sizeof size);
    std::memset(user, kFreed, size);
    Hold hold;
    if (keptCount < kKeptBlocks) kept[keptCount++] = Kept{static_cast<unsigned char*>(user), size};
}

}  // namespace

ZOR_REPLACE_OPERATOR_NEW(Allocate, Release)
