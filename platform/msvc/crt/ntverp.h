// The Windows SDK's version header, which Wine's headers lack: Boost's platform detection
// (Boost.Signals2, in the benchmarks) reads the SDK's build number from it. This sysroot's
// headers and libraries are those of Windows 8.1's SDK and later.
#pragma once
#define VER_PRODUCTBUILD 9600
