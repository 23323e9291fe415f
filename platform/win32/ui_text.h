// platform/win32/ui_text.h - the windows' texts: our UTF-8 to the UTF-16 of the Win32 controls
// and back (private to the Win32 user interface).
#pragma once

#include <windows.h>

#include <string>

namespace bermwise::platform::win32 {

/// UTF-8 to UTF-16; malformed bytes become U+FFFD, as the system converts them.
[[nodiscard]] inline std::wstring WideText(const std::string& text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

/// UTF-16 to UTF-8.
[[nodiscard]] inline std::string Utf8Text(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr,
                                           nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
    return text;
}

/// The whole text of a window or control.
[[nodiscard]] inline std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    const int length = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(length > 0 ? length : 0));
    return text;
}

}  // namespace bermwise::platform::win32
