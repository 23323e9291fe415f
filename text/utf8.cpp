// text/utf8.cpp - counting and skipping characters of UTF-8 text, ASCII lower case.
#include "text/utf8.h"

namespace bermwise::text {

std::size_t CodePointCount(std::string_view text) {
    // Every byte but a continuation byte starts a character; a stray continuation byte of
    // malformed text belongs to the character before it.
    std::size_t count = 0;
    for (char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    }
    return count;
}

std::string_view FromCodePoint(std::string_view text, std::size_t first) {
    if (first == 0) return text;
    std::size_t i = 0;
    for (std::size_t seen = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (seen == first) return text.substr(i);
        ++seen;
    }
    return {};
}

std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

}  // namespace bermwise::text
