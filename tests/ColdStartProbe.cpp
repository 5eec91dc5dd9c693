// The other side of the cold start's tests: a program that writes its arguments one per line
// and ends with the status its first argument names, and (built with COLD_START_PROBE_MODULE) a
// module whose static initialisation leaves a mark.
#include <cstdio>
#include <cstdlib>

#ifdef COLD_START_PROBE_MODULE
#ifdef _WIN32
#define PROBE_EXPORT __declspec(dllexport)
#else
#define PROBE_EXPORT __attribute__((visibility("default")))
#endif
namespace {
int Mark() { return std::getenv("COLD_START_PROBE_NEVER_SET") ? 41 : 42; }
int g_mark = Mark();  // made by the module's static initialisation, 0 before it
}  // namespace
extern "C" PROBE_EXPORT int ProbeMark() { return g_mark; }
#else
int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) std::printf("%s\n", argv[i]);
    return argc > 1 ? std::atoi(argv[1]) : 0;
}
#endif
