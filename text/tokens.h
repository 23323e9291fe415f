// text/tokens.h - the token splitter of the definitions and stress files.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace bermwise::text {

/// Splits a line at blanks, U+3000, commas, tabs, CR and LF; double quotes and apostrophes group
/// (either closes what the other opened); the comment character (first of commentChar, "#" when
/// empty) ends the line. Token k goes to items[k - 1] and count receives the number of tokens.
/// False, with count = items.size() + 1, as soon as a token does not fit into items. The
/// comment character ends the line inside quotes as well (the token so far counts); a quoted
/// section that is never closed is lost.
[[nodiscard]] bool SplitTokens(std::string_view line, std::span<std::string> items,
                               std::int16_t& count, std::string_view commentChar);

}  // namespace bermwise::text
