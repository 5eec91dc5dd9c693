// Slim reader/writer locks: Wine declares them in winbase.h, Microsoft in synchapi.h, which the
// standard library's shared mutex includes alone.
#pragma once
#include <windows.h>
#include_next <synchapi.h>
