// Ends the process while worker threads still hold network buffers in their per-thread caches,
// with the core library on a heap that checks, at the very end, that nothing freed was written
// (PoisonedHeap.cpp): the shared pool must outlive every cache that gives buffers back to it, and
// a buffer given back after the pool's end (by a static ended after it) is deleted, not pooled.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "zor/Buffer.h"

namespace {
std::atomic<int> ready{0};

// Made before the pool, so ended after it: it gives its buffer back when the pool is gone.
struct LateGiver {
    zor::TCPBuffer* held = nullptr;
    ~LateGiver() {
        if (held) zor::DeallocateBuffer(held);
    }
} late;

void HoldBuffers() {
    zor::TCPBuffer* held[3];
    for (auto*& b : held) b = zor::AllocateBuffer();
    for (auto* b : held) zor::DeallocateBuffer(b);
}
}  // namespace

int main() {
    constexpr int kWorkers = 4;
    for (int i = 0; i < kWorkers; ++i) {
        std::thread([] {
            HoldBuffers();
            ++ready;
            for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
        }).detach();
    }
    while (ready < kWorkers) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    HoldBuffers();
    late.held = zor::AllocateBuffer();
    std::printf("%d threads and this one hold cached buffers; the process ends\n", kWorkers);
    std::fflush(stdout);
    return 0;
}
