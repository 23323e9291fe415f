// text/text_detail.h - small helpers shared by the text sources (not part of the contract).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bermwise::text::detail {

/// text without leading and trailing blanks U+0020 (tabs and U+3000 stay).
constexpr std::string_view TrimBlanks(std::string_view text) noexcept {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && text[first] == ' ') ++first;
    while (last > first && text[last - 1] == ' ') --last;
    return text.substr(first, last - first);
}

/// Byte length of the UTF-8 sequence that a lead byte starts (1 for ASCII, continuation bytes
/// and bytes that start no sequence, so that malformed text is walked one byte at a time).
constexpr std::size_t SequenceLength(unsigned char lead) noexcept {
    if (lead < 0xC0) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    if (lead < 0xF8) return 4;
    return 1;
}

/// The bytes of the first character of a text given as "the first character of" an argument;
/// fallback when the text is empty.
constexpr std::string_view FirstCharacter(std::string_view text,
                                          std::string_view fallback) noexcept {
    if (text.empty()) return fallback;
    std::size_t length = SequenceLength(static_cast<unsigned char>(text[0]));
    return text.substr(0, length < text.size() ? length : text.size());
}

constexpr bool StartsWith(std::string_view text, std::string_view prefix) noexcept {
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

constexpr bool EndsWith(std::string_view text, std::string_view suffix) noexcept {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

/// The magnitude (> 0, finite) rounded to 15 significant decimal digits: digits[0..14] and the
/// decimal exponent of digits[0]; an exact half of the last digit goes to the even one.
/// FifteenDigitsExact asks the standard library's exact conversion (the reference the tests
/// hold the integer way to); FifteenDigits forms the same digits in integer arithmetic.
void FifteenDigitsExact(double magnitude, char* digits, int& exponent);
void FifteenDigits(double magnitude, char* digits, int& exponent);
/// The integer way itself, for every positive finite double: the 15 digits as one integer in
/// [10^14, 10^15) and the decimal exponent of its first digit.
void FifteenDigitInteger(double magnitude, std::uint64_t& integer, int& exponent);

/// FormatReal the general way, through the digit string, for every digits and extra: the
/// reference the quick form of FormatReal(x, 3, true) is held to.
std::string FormatRealByDigitString(double x, std::int32_t digits, bool extra);

}  // namespace bermwise::text::detail
