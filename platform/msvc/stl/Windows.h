// The parts of Microsoft's standard library that every module links statically include the
// Windows headers under this name; Wine's is windows.h.
#pragma once
#include <windows.h>
