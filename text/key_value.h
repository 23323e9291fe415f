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

#include "platform/text_files.h"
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
    explicit LineReader(std::vector<std::string> lines)
        : LineReader(platform::TextLines(std::move(lines))) {}
    explicit LineReader(platform::TextLines lines);
    /// A file whose lines are read with comments of commentChar (as ReadKeyValue takes it):
    /// the text of every line before its comment is found here, once and for all lines at once
    /// (a project of a million lines on several threads).
    LineReader(platform::TextLines lines, std::string_view commentChar);
    LineReader(LineReader&&) noexcept = default;
    LineReader& operator=(LineReader&&) noexcept = default;

    [[nodiscard]] bool AtEnd() const noexcept { return next_ >= lines_.size(); }
    /// The number of the next physical line, from 0.
    [[nodiscard]] std::size_t Position() const noexcept { return next_; }
    /// The next physical line; must not be called at the end.
    std::string_view Next() { return lines_[next_++]; }
    /// Whether every line's text before comments of comment was found in advance.
    [[nodiscard]] bool ContentsFoundFor(std::string_view comment) const noexcept {
        return !contents_.empty() && comment == contentComment_;
    }
    /// The next physical line's text before its comment (StripComment), trimmed, as found in
    /// advance; only when ContentsFoundFor, and not at the end.
    std::string_view NextFoundContent() noexcept {
        ++next_;
        return contents_[next_ - 1];
    }
    /// Moves on to physical line position (from the position to the line count), as reading
    /// the lines in between would.
    void Skip(std::size_t position) noexcept { next_ = position; }
    /// The content of physical line i as found in advance; only when ContentsFoundFor.
    [[nodiscard]] std::string_view FoundContent(std::size_t i) const noexcept {
        return contents_[i];
    }
    [[nodiscard]] std::size_t LineCount() const noexcept { return lines_.size(); }
    /// A reader of physical lines [first, last) of this one (first <= last <= the line count),
    /// valid as long as this one is; reading it changes nothing here, so that parts can be read
    /// on several threads at once.
    [[nodiscard]] LineReader Part(std::size_t first, std::size_t last) const;

private:
    LineReader() = default;

    platform::TextLines owned_;                   // the lines, unless this reads a part
    std::span<const std::string_view> lines_;     // owned_ or a part of another reader's
    std::vector<std::string_view> found_;         // every line's content, when found in advance
    std::span<const std::string_view> contents_;  // found_ or a part of another reader's
    std::string contentComment_;                  // the comment character they were found for
    std::size_t next_ = 0;
};

/// Reads the next logical line (comments removed, continued lines joined) into line. True when
/// one was read; false at the end of the file, with all four fields cleared. Only the first
/// character of commentChar is used; "#" when it is empty. Linear in the length of the text.
bool ReadKeyValue(LineReader& file, KeyValueLine& line, std::string_view commentChar);

/// The physical lines of a file's next logical line, found without joining them.
struct LogicalLineSpan {
    std::size_t first = 0;  ///< the reader's position: the first line ReadKeyValue would take
    std::size_t last = 0;   ///< the position ReadKeyValue would leave the reader at
    bool any = false;       ///< whether ReadKeyValue would read a line (false only at the end)
    /// The line's key, trimmed, when the first line that gives it text holds the "=" (a key is
    /// never continued in the files we read); empty otherwise, and then only ReadKeyValue tells.
    std::string_view key;
};

/// The span of the logical line that ReadKeyValue(file, line, commentChar) would read next, for
/// a file whose contents were found in advance for commentChar (otherwise any is false and first
/// == last). Leaves the reader where it is; Skip(span.last) then passes over the line. Linear in
/// the number of physical lines, not in their length.
[[nodiscard]] LogicalLineSpan NextLogicalLine(const LineReader& file, std::string_view commentChar);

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
