// platform/win32/leftovers.h - the names of the temporaries that replace a file whole, and the
// removal of those a killed run left beside it (private to the Win32 backend).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace bermwise::platform::win32 {

/// Every temporary of a replacement is named kTemporaryPrefix + the target's file name + "." +
/// kTemporarySuffixLength letters, in the target's folder: ".bermwise-tmp.site.kvp.a1b2c3". The
/// name tells a later run which file a leftover belonged to.
inline constexpr std::wstring_view kTemporaryPrefix = L".bermwise-tmp.";
inline constexpr std::size_t kTemporarySuffixLength = 6;

/// Removes the temporaries of target (a UTF-16 path with "\") that were last written before this
/// process started: they belong to a run that was killed or lost power, never to one that is
/// still writing. Failures are ignored.
void RemoveLeftovers(const std::wstring& target);

}  // namespace bermwise::platform::win32
