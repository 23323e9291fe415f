// platform/win32/win32_windows.cpp - the desktop's top-level windows and their titles.
#include <windows.h>

#include "platform/win32/wide_text.h"
#include "platform/win32/win32_platform.h"

namespace bermwise::platform::win32 {
namespace {

// Gathers the titles of the desktop's windows. EnumWindows runs AddTitle once per top-level window
// before it returns, and the LPARAM carries the address of the caller's vector. A window without a
// title still adds an entry.
BOOL CALLBACK AddTitle(HWND window, LPARAM list) {
    auto& titles = *reinterpret_cast<std::vector<std::string>*>(list);
    const int length = GetWindowTextLengthW(window);
    // One extra character for the terminating null, which GetWindowTextW counts in its limit.
    std::wstring title(static_cast<std::size_t>(length > 0 ? length : 0) + 1, L'\0');
    const int copied = GetWindowTextW(window, title.data(), static_cast<int>(title.size()));
    title.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    titles.push_back(Narrow(title));
    return TRUE;
}

}  // namespace

std::vector<std::string> Win32WindowList::TopLevelTitles() {
    std::vector<std::string> titles;
    EnumWindows(AddTitle, reinterpret_cast<LPARAM>(&titles));
    return titles;
}

}  // namespace bermwise::platform::win32
