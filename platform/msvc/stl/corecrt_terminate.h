// terminate and its handler, which Microsoft's C runtime declares here.
#pragma once
#include <eh.h>
