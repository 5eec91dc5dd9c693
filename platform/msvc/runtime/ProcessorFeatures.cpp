// The processor's instruction sets as Microsoft's runtime tells them to the standard library:
// its bit operations (std::popcount, std::countl_zero, std::bitset::count...) use POPCNT, LZCNT
// and TZCNT only where __isa_available says the processor has them. Each module has its own,
// set when the module starts.
#include <intrin.h>

#include "Runtime.h"

namespace {
// The levels the standard library compares with (Microsoft's __ISA_AVAILABLE_* values).
constexpr int kNone = 0;
constexpr int kSse2 = 1;
constexpr int kSse42 = 2;  // with POPCNT
constexpr int kAvx = 3;
constexpr int kAvx2 = 5;  // with LZCNT and the bit manipulation sets (TZCNT)

bool Bit(int value, int bit) { return (value >> bit) & 1; }

// The system's extended state register XCR0 (XGETBV), asked only where the processor has it
// (OSXSAVE): the compiler's _xgetbv would need XSAVE for the whole function.
unsigned long long ExtendedState() {
    unsigned low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (static_cast<unsigned long long>(high) << 32) | low;
}
}  // namespace

extern "C" int __isa_available = kNone;

namespace qrn_runtime {

void InitProcessorFeatures() {
    int info[4];
    __cpuid(info, 0);
    const int leaves = info[0];
    if (leaves < 1) return;
    __cpuid(info, 1);
    const int ecx1 = info[2], edx1 = info[3];
    int level = Bit(edx1, 26) ? kSse2 : kNone;
    if (level == kSse2 && Bit(ecx1, 20) && Bit(ecx1, 23)) level = kSse42;
    // AVX needs the system to keep the YMM registers across switches (OSXSAVE, XCR0 bits 1-2).
    const bool avx = level == kSse42 && Bit(ecx1, 28) && Bit(ecx1, 27) && (ExtendedState() & 6) == 6;
    if (avx) level = kAvx;
    if (avx && leaves >= 7) {
        __cpuidex(info, 7, 0);
        const int ebx7 = info[1];
        __cpuid(info, static_cast<int>(0x80000000u));
        const bool extended = static_cast<unsigned>(info[0]) >= 0x80000001u;
        int ecxExtended = 0;
        if (extended) {
            __cpuid(info, static_cast<int>(0x80000001u));
            ecxExtended = info[2];
        }
        if (Bit(ebx7, 5) && Bit(ebx7, 3) && Bit(ebx7, 8) && Bit(ecxExtended, 5)) level = kAvx2;
    }
    __isa_available = level;
}

}  // namespace qrn_runtime
