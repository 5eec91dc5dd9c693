// Wine's wctype.h leaves out iswblank, which its corecrt_wctype.h (with this directory's
// correction) declares, as Microsoft's wctype.h brings it in.
#pragma once
#include_next <wctype.h>
#include <corecrt_wctype.h>
