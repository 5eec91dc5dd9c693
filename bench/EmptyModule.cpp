// A shared library with nothing in it but one entry point: the floor for loading a module.
#ifdef _WIN32
#define EMPTY_MODULE_EXPORT __declspec(dllexport)
#else
#define EMPTY_MODULE_EXPORT __attribute__((visibility("default")))
#endif
extern "C" EMPTY_MODULE_EXPORT bool InitPlugin() { return true; }
