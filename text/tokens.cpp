// text/tokens.cpp - the token splitter of the definitions and stress files.
#include "text/tokens.h"

#include <limits>
#include <utility>

#include "text/text_detail.h"

namespace bermwise::text {
namespace {

constexpr std::string_view kIdeographicSpace = "\u3000";

bool IsSeparator(std::string_view character) {
    if (character.size() == 1) {
        const char c = character[0];
        return c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r';
    }
    return character == kIdeographicSpace;
}

bool IsQuote(std::string_view character) { return character == "\"" || character == "'"; }

}  // namespace

bool SplitTokens(std::string_view line, std::span<std::string> items, std::int16_t& count,
                 std::string_view commentChar) {
    const std::string_view comment = detail::FirstCharacter(commentChar, "#");
    // count is 16-bit: a caller's array beyond that is never filled past its reach.
    const std::size_t capacity =
        items.size() < static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max())
            ? items.size()
            : static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max() - 1);
    count = 0;
    std::string token;
    bool quoted = false;
    auto store = [&]() {
        if (static_cast<std::size_t>(count) >= capacity) {
            count = static_cast<std::int16_t>(capacity + 1);
            return false;
        }
        items[static_cast<std::size_t>(count)] = std::move(token);
        ++count;
        token.clear();
        return true;
    };

    // The trimmed line ends in one blank, so the last token meets a separator like every other.
    const std::string_view s = detail::TrimBlanks(line);
    std::size_t i = 0;
    while (i <= s.size()) {
        std::string_view character = " ";
        if (i < s.size()) {
            const std::size_t length = detail::SequenceLength(static_cast<unsigned char>(s[i]));
            character = s.substr(i, length);
            i += character.size();
        } else {
            ++i;
        }
        if (IsSeparator(character)) {
            if (quoted) {
                token.append(character);
            } else if (!token.empty() && !store()) {
                return false;
            }
        } else if (IsQuote(character)) {
            quoted = !quoted;
            if (quoted && !token.empty() && !store()) return false;
        } else if (character == comment) {
            // Ends the line even inside quotes; what was collected counts.
            if (!token.empty() && !store()) return false;
            return true;
        } else {
            token.append(character);
        }
    }
    // A section whose quote never closed is lost with the rest of the line.
    return true;
}

}  // namespace bermwise::text
