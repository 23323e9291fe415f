// platform/win32/gdiplus_headers.h - GDI+'s headers as this build can include them (private to
// the Win32 user interface): they need the COM stream types, which the lean windows.h leaves
// out, and min and max, which NOMINMAX takes away from them.
#pragma once

#include <windows.h>
// After windows.h: the stream types.
#include <objidl.h>

#include <algorithm>

namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus

#include <gdiplus.h>
