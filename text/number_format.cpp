// text/number_format.cpp - real numbers to text: FormatReal for project files, the result list
// and the log; the result file's scientific form.
//
// Both take the value to 15 significant decimal digits first and then round that digit string
// half away from zero at the last shown digit, so a value that prints as ...5 at 15 digits
// always rounds up, whatever its binary neighbourhood.
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

#include "text/number_text.h"
#include "text/text_detail.h"

namespace bermwise::text::detail {
namespace {

/// 10^k for k = 0..22: every one is exactly a double.
constexpr std::array<double, 23> kExactPowers = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

/// The nearest doubles to 10^e for e = -7..15, the starts of the decades the quick way covers.
constexpr std::array<double, 23> kDecadeStarts = {
    1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0,  1e1,  1e2,  1e3,  1e4,
    1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

}  // namespace

void FifteenDigitsExact(double magnitude, char* digits, int& exponent) {
    // "d.ddddddddddddddde+XX": the exact binary value rounded to one digit and 14 decimals.
    std::array<char, 40> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                      std::chars_format::scientific, 14);
    const char* p = buffer.data();
    digits[0] = *p++;
    ++p;  // the point
    for (int i = 1; i < 15; ++i) digits[i] = *p++;
    ++p;  // 'e'
    const bool negative = *p == '-';
    ++p;
    int value = 0;
    for (; p < result.ptr; ++p) value = value * 10 + (*p - '0');
    exponent = negative ? -value : value;
}

bool FifteenDigitInteger(double magnitude, std::uint64_t& integer, int& exponent) {
    // For 1e-7 <= x < 1e15 the scaled value x * 10^(14 - e) is one correctly rounded product
    // of exact doubles below 2^50, so it lies within 1/16 of the exact one. Unless its fraction
    // is that close to one half, rounding it to an integer gives the same 15 digits as the exact
    // conversion, at a fraction of the cost; the rare rest takes the exact way.
    if (!(magnitude >= 1e-7 && magnitude < 1e15)) return false;
    // The decade from the binary exponent (log10 2 = 0.30103), corrected by one compare with
    // the decade's start, the nearest double to 10^e.
    // (Every magnitude here is a normal double, so its exponent field is the binary exponent.)
    const int binary =
        static_cast<int>((std::bit_cast<std::uint64_t>(magnitude) >> 52) & 0x7ff) - 1023;
    int e = static_cast<int>(std::floor(binary * 0.30102999566398120));
    if (e < 14 && magnitude >= kDecadeStarts[static_cast<std::size_t>(e + 1 + 7)]) ++e;
    if (e > -7 && magnitude < kDecadeStarts[static_cast<std::size_t>(e + 7)]) --e;
    if (e < -7) e = -7;
    const int k = 14 - e;  // 0 .. 21
    const double scaled = magnitude * kExactPowers[static_cast<std::size_t>(k)];
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    // Below 1e14 the decade was one too high (a value within an ulp under an inexact power of
    // ten): the exact way decides those.
    if (std::fabs(fraction - 0.5) <= 0.0625 || scaled < 1e14 - 0.5) return false;
    integer = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
    if (integer >= 1'000'000'000'000'000ULL) {  // rounded up into the next decade
        integer /= 10;
        ++e;
    }
    exponent = e;
    return true;
}

void FifteenDigits(double magnitude, char* digits, int& exponent) {
    std::uint64_t integer = 0;
    if (!FifteenDigitInteger(magnitude, integer, exponent)) {
        FifteenDigitsExact(magnitude, digits, exponent);
        return;
    }
    // Two blocks of at most eight digits, so the divisions stay 32-bit.
    auto high = static_cast<std::uint32_t>(integer / 100'000'000ULL);  // 7 digits
    auto low = static_cast<std::uint32_t>(integer % 100'000'000ULL);   // 8 digits
    for (int i = 14; i >= 7; --i) {
        digits[i] = static_cast<char>('0' + low % 10);
        low /= 10;
    }
    for (int i = 6; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + high % 10);
        high /= 10;
    }
}

}  // namespace bermwise::text::detail

namespace bermwise::text {
namespace {

constexpr int kSignificantDigits = 15;
// FormatReal's decimals are bounded so that every text fits the local buffer below; no caller
// comes near (all pass 3).
constexpr std::int32_t kDigitsLimit = 99;
constexpr std::size_t kTextCapacity = 256;

/// A magnitude as a digit string: value = 0.d[0]d[1]... * 10^(exponent + 1), that is d[0]
/// stands at 10^exponent. count is 0 for zero.
struct DigitString {
    std::array<char, kSignificantDigits> d{};
    int count = 0;
    int exponent = 0;
};

DigitString SignificantDigits(double magnitude) {
    DigitString digits;
    if (magnitude == 0.0) return digits;
    digits.count = kSignificantDigits;
    detail::FifteenDigits(magnitude, digits.d.data(), digits.exponent);
    return digits;
}

/// Keeps the first `keep` digits, rounding half away from zero on the digit after them. A carry
/// out of the first digit makes the string "1" one place higher; rounding everything away
/// leaves zero (count 0) or that "1".
void RoundToDigits(DigitString& digits, int keep) {
    if (keep >= digits.count) return;
    if (keep < 0) {
        digits.count = 0;
        return;
    }
    const bool up = digits.d[static_cast<std::size_t>(keep)] >= '5';
    digits.count = keep;
    if (!up) return;
    int i = keep - 1;
    for (; i >= 0; --i) {
        char& digit = digits.d[static_cast<std::size_t>(i)];
        if (digit != '9') {
            ++digit;
            break;
        }
        digit = '0';
    }
    if (i < 0) {
        digits.d[0] = '1';
        digits.count = 1;
        ++digits.exponent;
    }
}

/// Digit of the string at the place 10^place ('0' outside the kept digits).
char DigitAt(const DigitString& digits, int place) {
    const int index = digits.exponent - place;
    return index >= 0 && index < digits.count ? digits.d[static_cast<std::size_t>(index)] : '0';
}

/// Writes decimals for the places 10^-1 ... 10^-shown, dropping trailing zeros beyond the
/// first `kept` of them. firstPlace is the place of the first decimal (-1 for fixed form,
/// exponent - 1 for the mantissa of exponent form).
char* WriteDecimals(char* out, const DigitString& digits, int firstPlace, int kept, int shown) {
    char* const start = out;
    for (int m = 0; m < shown; ++m) *out++ = DigitAt(digits, firstPlace - m);
    while (out - start > kept && *(out - 1) == '0') --out;
    return out;
}

char* WriteExponent(char* out, int exponent, bool alwaysSign) {
    if (exponent < 0) {
        *out++ = '-';
    } else if (alwaysSign) {
        *out++ = '+';
    }
    const auto result = std::to_chars(out, out + 8, std::abs(exponent));
    return result.ptr;
}

/// Text for values the writers never receive (an infinite or NaN result is a fault that the
/// engine reports before anything is written); fixed so that a slip stays visible.
std::string_view NonFiniteText(double x) {
    if (std::isnan(x)) return "NaN";
    return x > 0 ? "Inf" : "-Inf";
}

/// Powers of ten as the nearest doubles, for the choice between fixed and exponent form.
double PowerOfTen(int exponent) {
    constexpr int kLowest = -kDigitsLimit - 2;
    constexpr int kHighest = kDigitsLimit + 2;
    static const auto table = [] {
        std::array<double, kHighest - kLowest + 1> powers{};
        for (int e = kLowest; e <= kHighest; ++e) {
            std::array<char, 16> text{'1', 'e'};
            const auto written = std::to_chars(text.data() + 2, text.data() + text.size(), e);
            std::from_chars(text.data(), written.ptr,
                            powers[static_cast<std::size_t>(e - kLowest)]);
        }
        return powers;
    }();
    return table[static_cast<std::size_t>(exponent - kLowest)];
}

std::size_t WriteReal(char* const buffer, double x, std::int32_t digits, bool extra) {
    std::int32_t d = digits == 0 ? 1 : digits;
    if (d > kDigitsLimit) d = kDigitsLimit;
    if (d < -kDigitsLimit) d = -kDigitsLimit;
    const int decimals = static_cast<int>(d < 0 ? -d : d);
    const int shown = decimals + (extra ? 2 : 0);
    char* out = buffer;

    const double magnitude = std::fabs(x);
    if (magnitude == 0.0) {  // -0 too: the bare mask
        *out++ = '0';
        *out++ = '.';
        for (int i = 0; i < decimals; ++i) *out++ = '0';
        return static_cast<std::size_t>(out - buffer);
    }

    const bool fixed = PowerOfTen(static_cast<int>(1 - d)) <= magnitude &&
                       magnitude < PowerOfTen(static_cast<int>(d + 1));
    DigitString number = SignificantDigits(magnitude);
    if (std::signbit(x)) *out++ = '-';
    if (fixed) {
        RoundToDigits(number, number.exponent + 1 + shown);
        if (number.exponent < 0 || number.count == 0) {
            *out++ = '0';
        } else {
            for (int place = number.exponent; place >= 0; --place) *out++ = DigitAt(number, place);
        }
        *out++ = '.';
        out = WriteDecimals(out, number, -1, decimals, shown);
    } else {
        RoundToDigits(number, 1 + shown);
        *out++ = number.d[0];
        *out++ = '.';
        out = WriteDecimals(out, number, number.exponent - 1, decimals, shown);
        *out++ = 'E';
        out = WriteExponent(out, number.exponent, false);
    }
    return static_cast<std::size_t>(out - buffer);
}

std::size_t WriteScientific(char* const buffer, double x) {
    constexpr int kDecimals = 3;
    char* out = buffer;
    const double magnitude = std::fabs(x);
    std::uint64_t fifteen = 0;
    int exponent = 0;
    if (magnitude != 0.0 && detail::FifteenDigitInteger(magnitude, fifteen, exponent)) {
        // The result file's hot path: four digits straight from the 15-digit integer, rounded
        // half away from zero on its fifth digit as the digit-string way does.
        auto four = static_cast<std::uint32_t>((fifteen + 50'000'000'000ULL) / 100'000'000'000ULL);
        if (four == 10000) {
            four = 1000;
            ++exponent;
        }
        if (std::signbit(x)) *out++ = '-';
        *out++ = static_cast<char>('0' + four / 1000);
        *out++ = '.';
        *out++ = static_cast<char>('0' + four / 100 % 10);
        *out++ = static_cast<char>('0' + four / 10 % 10);
        *out++ = static_cast<char>('0' + four % 10);
        *out++ = 'E';
        return static_cast<std::size_t>(WriteExponent(out, exponent, true) - buffer);
    }
    DigitString number = SignificantDigits(magnitude);
    if (magnitude != 0.0 && std::signbit(x)) *out++ = '-';
    if (magnitude == 0.0) {
        number.d[0] = '0';
        number.count = 1;
    } else {
        RoundToDigits(number, 1 + kDecimals);
    }
    *out++ = number.d[0];
    *out++ = '.';
    out = WriteDecimals(out, number, number.exponent - 1, kDecimals, kDecimals);
    *out++ = 'E';
    out = WriteExponent(out, number.exponent, true);
    return static_cast<std::size_t>(out - buffer);
}

}  // namespace

void AppendFormatReal(std::string& out, double x, std::int32_t digits, bool extra) {
    if (!std::isfinite(x)) {
        out.append(NonFiniteText(x));
        return;
    }
    std::array<char, kTextCapacity> buffer;
    out.append(buffer.data(), WriteReal(buffer.data(), x, digits, extra));
}

std::string FormatReal(double x, std::int32_t digits, bool extra) {
    std::string text;
    AppendFormatReal(text, x, digits, extra);
    return text;
}

void AppendFormatScientific(std::string& out, double x) {
    if (!std::isfinite(x)) {
        out.append(NonFiniteText(x));
        return;
    }
    // Formed in place at the end of out: no copy, and no allocation once out has room.
    const std::size_t start = out.size();
    out.resize(start + 32);
    out.resize(start + WriteScientific(out.data() + start, x));
}

std::string FormatScientific(double x) {
    std::string text;
    AppendFormatScientific(text, x);
    return text;
}

}  // namespace bermwise::text
