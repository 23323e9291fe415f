// text/paths.h - Windows-style paths ("/" separates folders as well as "\", as Windows itself
// takes it) and the file test that asks the platform.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bermwise::text {

/// Splits path into folder (up to and including the last separator), base (name before its
/// first ".") and ext (after it); returns by mode 0 folder, 1 base, 2 ext, 3 name, 4 folder and
/// base, any other mode "". folder, base and ext are always filled.
std::string SplitPath(std::string_view path, std::int32_t mode, std::string& folder,
                      std::string& base, std::string& ext);
/// SplitPath when only the result is wanted.
std::string SplitPath(std::string_view path, std::int32_t mode);

/// text followed by the separator (first character of separator, "\" when empty) unless it
/// already ends with it; "" gives the separator alone.
std::string AddTrailingSeparator(std::string_view text, std::string_view separator);

/// True when path names an existing plain file (through the platform layer). Never fails.
bool FileExists(const std::string& path);

}  // namespace bermwise::text
