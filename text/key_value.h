// text/key_value.h - the key/value line syntax of the host's files (the project file and the batch
// settings): comments, continued lines, key and value, brace lists. Every text is UTF-8; "trim"
// removes the blank U+0020 only (not tabs, not U+3000).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/flag.h"

namespace bermwise::text {

/// One logical line of the key/value syntax.
struct KeyValueLine {
    std::string Key;  ///< trimmed text before the first "="; the whole trimmed line without "="
    Flag IsList = kFalse;  ///< Value begins with "{" and ends with "}"
    std::string Value;  ///< trimmed text after the first "=", one pair of enclosing quotes removed
    std::string Line;   ///< the logical line after comment removal and joining
};

/// An open text file as the key/value reader sees it: its decoded physical lines and a cursor.
class LineReader {
public:
    explicit LineReader(std::vector<std::string> lines) : lines_(std::move(lines)) {}
    [[nodiscard]] bool AtEnd() const noexcept { return next_ >= lines_.size(); }
    /// The next physical line; must not be called at the end.
    const std::string& Next() { return lines_[next_++]; }

private:
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
};

/// Reads the next logical line (comments removed, continued lines joined) into line. True when
/// one was read; false at the end of the file, with all four fields cleared. Only the first
/// character of commentChar is used; "#" when it is empty. Linear in the length of the text.
bool ReadKeyValue(LineReader& file, KeyValueLine& line, std::string_view commentChar);

/// The part of one physical line before its comment: leading tabs removed, then cut at the first
/// comment character that lies outside double quotes.
std::string StripComment(std::string_view text, std::string_view commentChar);

/// text without one pair of enclosing quote characters (quote: its first character, or the
/// double quote when empty); unchanged when it is not enclosed. A lone quote gives "".
std::string Unquote(std::string_view text, std::string_view quote);

/// Splits a comma list (optional enclosing braces) into items: item k goes to items[k - 1] when
/// k <= items.size(); items beyond are counted, not stored. Returns the number of items.
/// Linear in the length of text.
std::int32_t SplitList(std::string_view text, std::span<std::string> items);
/// SplitList into views of text (valid as long as text is), for lists of thousands of numbers
/// that are read where they lie.
std::int32_t SplitListViews(std::string_view text, std::span<std::string_view> items);

}  // namespace bermwise::text
