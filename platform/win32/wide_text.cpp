// platform/win32/wide_text.cpp - UTF-8 and UTF-16 through the system's converter.
#include "platform/win32/wide_text.h"

#include <windows.h>

#include <climits>

namespace bermwise::platform::win32 {

// Converts in two passes: the first call, with no buffer, only measures, and the second fills a
// string of that size. Passing the length keeps embedded nulls and adds no terminator.
std::wstring Widen(std::string_view utf8) {
    // The system call takes an int length and rejects zero, so empty and oversized input both give
    // an empty result.
    if (utf8.empty() || utf8.size() > INT_MAX) return {};
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string Narrow(std::wstring_view utf16) {
    if (utf16.empty() || utf16.size() > INT_MAX) return {};
    const int size = static_cast<int>(utf16.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, text.data(), length, nullptr, nullptr);
    return text;
}

namespace {

// "\\?\C:\..." or "\\?\UNC\server\share\..." of a path; the path itself when the system
// cannot make it absolute.
std::wstring LongForm(const std::wstring& path) {
    // Without a buffer the size includes the terminating null, while the later call returns the
    // length without it: 201, then 200.
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return path;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return path;
    full.resize(length);
    if (full.rfind(L"\\\\", 0) == 0) {
        if (full.rfind(L"\\\\?\\", 0) == 0 || full.rfind(L"\\\\.\\", 0) == 0) return full;
        return L"\\\\?\\UNC\\" + full.substr(2);  // \\server\share
    }
    // The prefix turns off the system's path normalisation, so "." and ".." had to be resolved
    // first.
    return L"\\\\?\\" + full;
}

}  // namespace

std::wstring WidePath(std::string_view utf8) {
    std::wstring path = Widen(utf8);
    if (path.rfind(L"\\\\?\\", 0) == 0) return path;  // taken as written, "/" included
    for (wchar_t& c : path) {
        if (c == L'/') c = L'\\';
    }
    // Counts UTF-16 units, not UTF-8 bytes: a three-byte kanji counts once. At 195 the path stays
    // as it is, at 196 it goes through LongForm.
    return path.size() >= kLongPathFrom ? LongForm(path) : path;
}

}  // namespace bermwise::platform::win32
