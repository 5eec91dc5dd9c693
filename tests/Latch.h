// A one-shot signal from another thread (a thread-local's destructor, say), waited for with a
// time limit: what std::promise gave the tests, without <future>, which Microsoft's standard
// library builds on its task library.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

class Latch {
public:
    void Set() { set_.store(true, std::memory_order_release); }
    // True once Set was called, false when limit passed first.
    bool WaitFor(std::chrono::seconds limit) const {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!set_.load(std::memory_order_acquire)) {
            if (std::chrono::steady_clock::now() >= end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

private:
    std::atomic<bool> set_{false};
};
