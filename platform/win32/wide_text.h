// platform/win32/wide_text.h - UTF-8 to UTF-16 and back for the wide Win32 functions (private to
// the Win32 backend).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace bermwise::platform::win32 {

/// UTF-16 of a UTF-8 text; malformed bytes become U+FFFD.
[[nodiscard]] std::wstring Widen(std::string_view utf8);
/// UTF-8 of a UTF-16 text; a lone surrogate becomes U+FFFD.
[[nodiscard]] std::string Narrow(std::wstring_view utf16);
/// A path for the wide file functions: UTF-16, with "/" turned into "\" (the host's paths use
/// "\", ours may carry either). A path near or over the system's 260-character limit (from
/// kLongPathFrom characters on, leaving room for the name of a temporary beside it) is made
/// absolute and given the "\\?\" form, which every wide file function takes at any length;
/// a shorter one stays as written.
[[nodiscard]] std::wstring WidePath(std::string_view utf8);

/// The length from which WidePath gives the long form.
inline constexpr std::size_t kLongPathFrom = 196;

}  // namespace bermwise::platform::win32
