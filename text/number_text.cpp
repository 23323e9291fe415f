// text/number_text.cpp - number text to numbers: the lenient reading of value texts, the
// strict reading of whole texts, and the conversions to the fields' types.
#include "text/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

#include "text/text_detail.h"

namespace bermwise::text {
namespace {

constexpr bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

/// A plain decimal number gathered as "[digits][.digits][e[-]digits]" (sign apart), the form
/// that std::from_chars reads without regard to the locale.
class DecimalScanner {
public:
    // No reserve on purpose: a number of a project file fits the string's own small buffer, and
    // millions of them are read from one result section.
    DecimalScanner() = default;

    /// Takes an optional sign and then digits with at most one "." from s at i on; i ends at the
    /// first character that does not belong. False when no digit was found.
    bool ScanMantissa(std::string_view s, std::size_t& i) {
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            negative_ = s[i] == '-';
            ++i;
        }
        bool afterPoint = false;
        long long integerDigits = 0;
        long long decimals = 0;
        for (; i < s.size(); ++i) {
            const char c = s[i];
            if (IsDigit(c)) {
                text_.push_back(c);
                anyDigit_ = true;
                if (afterPoint) {
                    ++decimals;
                } else {
                    ++integerDigits;
                }
                if (!leadFound_ && c != '0') {
                    leadFound_ = true;
                    // A decimal's place is known now; an integer digit's place only once all
                    // integer digits are in, so it is completed after the loop.
                    leadMagnitude_ = afterPoint ? -decimals : -integerDigits;
                    leadInInteger_ = !afterPoint;
                }
            } else if (c == '.' && !afterPoint) {
                afterPoint = true;
                text_.push_back('.');
            } else {
                break;
            }
        }
        if (leadInInteger_) leadMagnitude_ += integerDigits;
        return anyDigit_;
    }

    /// Takes the digits of an exponent (after its letter) with their optional sign. False, with
    /// i unchanged, when no digit follows.
    bool ScanExponent(std::string_view s, std::size_t& i) {
        std::size_t j = i;
        bool negative = false;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
            negative = s[j] == '-';
            ++j;
        }
        // Saturates far beyond any double, so that a long run of digits stays an overflow
        // instead of wrapping.
        constexpr long long kSaturated = 1'000'000'000LL;
        long long exponent = 0;
        const std::size_t firstDigit = j;
        for (; j < s.size() && IsDigit(s[j]); ++j) {
            if (exponent < kSaturated) exponent = exponent * 10 + (s[j] - '0');
        }
        if (j == firstDigit) return false;
        exponent_ = negative ? -exponent : exponent;
        text_.push_back('e');
        text_.append(std::to_string(exponent_));
        i = j;
        return true;
    }

    /// The gathered value; beyond the double range +-infinity (overflow) or +-0 (underflow).
    /// 0 when no digit was gathered.
    [[nodiscard]] double Value() const {
        if (!anyDigit_) return 0.0;
        double value = 0.0;
        const char* first = text_.data();
        const char* last = first + text_.size();
        const auto result = std::from_chars(first, last, value, std::chars_format::general);
        if (result.ec == std::errc::result_out_of_range) {
            const bool overflow = leadFound_ && leadMagnitude_ + exponent_ > 0;
            value = overflow ? std::numeric_limits<double>::infinity() : 0.0;
        } else if (result.ec != std::errc{}) {
            value = 0.0;  // not reached for a gathered text; keeps the reading total
        }
        return negative_ ? -value : value;
    }

private:
    std::string text_;
    bool negative_ = false;
    bool anyDigit_ = false;
    bool leadFound_ = false;
    bool leadInInteger_ = false;
    long long leadMagnitude_ = 0;  // the leading non-zero digit stands at 10^leadMagnitude_
    long long exponent_ = 0;
};

constexpr bool IsExponentLetter(char c, bool allowD) noexcept {
    return c == 'E' || c == 'e' || (allowD && (c == 'D' || c == 'd'));
}

}  // namespace

namespace {

/// 10^k for k = 0..22: every one is exactly a double.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

/// A text that is all "digits[.digits][E[sign]digits]" (the writers' forms) with at most 15
/// significant digits and a decimal exponent within 22, read as digits * 10^k in one rounded
/// operation on two exact doubles, which is the correctly rounded value itself. False for any
/// other text (the caller then asks the full conversion).
bool ExactShortDecimal(std::string_view text, double& value) {
    const char* p = text.data();
    const char* const end = p + text.size();
    std::uint64_t digits = 0;
    int significant = 0;
    int scale = 0;  // the decimal exponent of the last digit taken
    bool anyDigit = false;
    for (; p < end && IsDigit(*p); ++p) {
        anyDigit = true;
        if (digits == 0 && *p == '0') continue;
        digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
        ++significant;
    }
    if (p < end && *p == '.') {
        for (++p; p < end && IsDigit(*p); ++p) {
            anyDigit = true;
            --scale;
            if (digits == 0 && *p == '0') continue;
            digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
            ++significant;
        }
    }
    if (!anyDigit || significant > 15) return false;
    if (p < end && (*p == 'E' || *p == 'e')) {
        ++p;
        bool negative = false;
        if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
        if (p == end) return false;
        int exponent = 0;
        for (; p < end && IsDigit(*p); ++p) {
            if (exponent > 1000) return false;
            exponent = exponent * 10 + (*p - '0');
        }
        scale += negative ? -exponent : exponent;
    }
    if (p != end || scale < -22 || scale > 22) return false;
    const auto mantissa = static_cast<double>(digits);  // below 10^15: exact
    value = scale < 0 ? mantissa / kExactPowersOfTen[-scale] : mantissa * kExactPowersOfTen[scale];
    return true;
}

}  // namespace

bool ShortDecimalValue(std::string_view text, double& value) {
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
    double exact = 0.0;
    if (!ExactShortDecimal(text, exact)) return false;
    value = negative ? -exact : exact;
    return true;
}

double NumericValue(std::string_view text) {
    // Most texts are a plain decimal number and nothing else (what the writer writes): those
    // are read where they lie. The same digits reach the same conversion on the long way.
    if (double exact = 0.0; ShortDecimalValue(text, exact)) return exact;
    {
        std::string_view plain = text;
        const bool negative = !plain.empty() && plain.front() == '-';
        if (!plain.empty() && (plain.front() == '-' || plain.front() == '+'))
            plain.remove_prefix(1);
        if (!plain.empty() && (IsDigit(plain.front()) || plain.front() == '.')) {
            double value = 0.0;
            const char* last = plain.data() + plain.size();
            const auto result =
                std::from_chars(plain.data(), last, value, std::chars_format::general);
            if (result.ec == std::errc{} && result.ptr == last) return negative ? -value : value;
        }
    }
    // Blanks, tabs and line feeds are dropped anywhere, as the host reads a number.
    std::string packed;
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\n') packed.push_back(c);
    }
    DecimalScanner number;
    std::size_t i = 0;
    if (!number.ScanMantissa(packed, i)) return 0.0;
    if (i < packed.size() && IsExponentLetter(packed[i], true)) {
        ++i;
        number.ScanExponent(packed, i);  // a letter without digits only ends the number
    }
    return number.Value();
}

std::optional<double> StrictNumber(std::string_view text) {
    const std::string_view s = detail::TrimBlanks(text);
    DecimalScanner number;
    std::size_t i = 0;
    if (!number.ScanMantissa(s, i)) return std::nullopt;
    if (i < s.size() && IsExponentLetter(s[i], false)) {
        ++i;
        if (!number.ScanExponent(s, i)) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    const double value = number.Value();
    if (!std::isfinite(value)) return std::nullopt;  // an overflow is no number of ours
    return value;
}

std::optional<float> ToSingle(double value) {
    // Values up to half a float step above the largest float still round to it; from there on
    // (and for infinities and NaN) there is no nearest float.
    constexpr double kLargest = static_cast<double>(std::numeric_limits<float>::max());
    constexpr double kHalfStep = 0x1p103;  // half the spacing of floats just below 2^128
    if (!(std::fabs(value) < kLargest + kHalfStep)) return std::nullopt;
    return static_cast<float>(value);
}

namespace {

/// value rounded to an integer, halves to the even neighbour, whatever the rounding mode.
double RoundHalfEven(double value) {
    const double below = std::floor(value);
    const double fraction = value - below;  // exact for every finite double
    if (fraction > 0.5) return below + 1.0;
    if (fraction < 0.5) return below;
    return std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
}

template <class Integer>
std::optional<Integer> ToInteger(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double rounded = RoundHalfEven(value);
    if (rounded < static_cast<double>(std::numeric_limits<Integer>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<Integer>::max())) {
        return std::nullopt;
    }
    return static_cast<Integer>(rounded);
}

}  // namespace

std::optional<std::int32_t> ToLong(double value) { return ToInteger<std::int32_t>(value); }

std::optional<std::int16_t> ToShort(double value) { return ToInteger<std::int16_t>(value); }

}  // namespace bermwise::text
