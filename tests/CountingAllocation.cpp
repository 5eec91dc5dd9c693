// Replaces every form of operator new and delete for the whole test program.
#include "CountingAllocation.h"

#include <cstdlib>
#include <new>

#include "ReplacedNew.h"

namespace {

size_t g_alive = 0, g_base = 0, g_peak = 0, g_big = 0;
int g_bigAlive = 0, g_bigPeak = 0;

#ifndef _WIN32
// A header in front of every block keeps its size.
constexpr size_t kHeader = 16;

void* Allocate(size_t size) {
    char* p = static_cast<char*>(std::malloc(size + kHeader));
    if (!p) throw std::bad_alloc();
    *reinterpret_cast<size_t*>(p) = size;
    g_alive += size;
    if (g_alive > g_peak) g_peak = g_alive;
    if (g_big && size >= g_big && ++g_bigAlive > g_bigPeak) g_bigPeak = g_bigAlive;
    return p + kHeader;
}

void Release(void* user) {
    if (!user) return;
    char* p = static_cast<char*>(user) - kHeader;
    const size_t size = *reinterpret_cast<size_t*>(p);
    g_alive -= size;
    if (g_big && size >= g_big && g_bigAlive > 0) --g_bigAlive;
    std::free(p);
}
#endif

}  // namespace

namespace counting {
bool Available() {
#ifdef _WIN32
    return false;
#else
    return true;
#endif
}
void Reset(size_t bigBlock) {
    g_base = g_peak = g_alive;
    g_big = bigBlock;
    g_bigAlive = g_bigPeak = 0;
}
size_t PeakGrowth() { return g_peak - g_base; }
int PeakBigBlocks() { return g_bigPeak; }
}  // namespace counting

#ifndef _WIN32
ZOR_REPLACE_OPERATOR_NEW(Allocate, Release)
#endif
