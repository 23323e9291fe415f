// text/utf8.h - counting and skipping characters of UTF-8 text (code points, never bytes), ASCII
// lower case, and the length of a text in the host's code page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bermwise::text {

/// Number of code points in a UTF-8 text.
std::size_t CodePointCount(std::string_view text);
/// The text from its code point number `first` (0-based) on; "" when it has fewer.
std::string_view FromCodePoint(std::string_view text, std::size_t first);
/// Lower case of ASCII letters only (the host compares headings and keys this way).
std::string AsciiLower(std::string_view text);

/// Length of the text in bytes of the host's code page (through the platform layer).
std::int32_t AnsiByteLength(std::string_view text);

}  // namespace bermwise::text
