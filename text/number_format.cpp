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
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

#include "text/number_text.h"
#include "text/text_detail.h"

namespace bermwise::text::detail {
namespace {

__extension__ typedef unsigned __int128 Uint128;

/// 10^k for k = -324 .. 338 (the scales that bring every positive double to 15 digits before
/// the point, -294 .. 338, and every double's decade, -324 .. 309) as a 128-bit mantissa with its
/// top bit set and a binary exponent: 10^k ~ Mantissa * 2^Exponent. Each is the exact value cut off
/// below, never above: exact for k = 0 .. 55 (5^k < 2^128), a little below it for every other k.
struct PowerOfTen128 {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    int exponent = 0;
};

constexpr int kLowestScale = -324;
constexpr int kHighestScale = 338;
constexpr int kExactScaleLimit = 55;

/// Built at compile time from a 256-bit working value, multiplied or divided by ten per step and
/// cut off below at each; the error it gathers stays far below the 128th bit.
constexpr std::array<PowerOfTen128, kHighestScale - kLowestScale + 1> MakePowersOfTen() {
    std::array<PowerOfTen128, kHighestScale - kLowestScale + 1> table{};
    struct Wide {
        std::uint64_t limb[4];  // limb[3] the highest, its top bit set
        int exponent;           // value = limbs * 2^(exponent - 255)
    };
    auto store = [&table](int k, const Wide& w) {
        table[static_cast<std::size_t>(k - kLowestScale)] = {w.limb[3], w.limb[2],
                                                             w.exponent - 127};
    };
    // Upwards from 1: multiply by 10 and keep the top 256 bits.
    Wide w{{0, 0, 0, 1ULL << 63}, 0};
    store(0, w);
    for (int k = 1; k <= kHighestScale; ++k) {
        std::uint64_t product[5] = {};
        Uint128 carry = 0;
        for (int i = 0; i < 4; ++i) {
            const Uint128 t = static_cast<Uint128>(w.limb[i]) * 10 + carry;
            product[i] = static_cast<std::uint64_t>(t);
            carry = t >> 64;
        }
        product[4] = static_cast<std::uint64_t>(carry);  // 1 .. 9: the value grew by 1 to 4 bits
        int grow = 0;
        while ((product[4] >> grow) > 1) ++grow;
        ++grow;  // bits above limb[3]'s top
        for (int i = 0; i < 4; ++i) {
            w.limb[i] = (product[i] >> grow) | (product[i + 1] << (64 - grow));
        }
        w.exponent += grow;
        store(k, w);
    }
    // Downwards from 1: divide by 10 and shift the quotient back up to a set top bit.
    w = Wide{{0, 0, 0, 1ULL << 63}, 0};
    for (int k = -1; k >= kLowestScale; --k) {
        std::uint64_t quotient[4] = {};
        Uint128 remainder = 0;
        for (int i = 3; i >= 0; --i) {
            const Uint128 t = (remainder << 64) | w.limb[i];
            quotient[i] = static_cast<std::uint64_t>(t / 10);
            remainder = t % 10;
        }
        int shift = 0;
        while ((quotient[3] << shift >> 63) == 0) ++shift;  // 3 or 4 places
        for (int i = 3; i >= 0; --i) {
            w.limb[i] = (quotient[i] << shift) | (i > 0 ? quotient[i - 1] >> (64 - shift) : 0);
        }
        w.exponent -= shift;
        store(k, w);
    }
    return table;
}

constexpr auto kPowersOfTen = MakePowersOfTen();

/// floor(p log10 2) for |p| below 2620: the decade of 2^p.
constexpr int DecadeOfBinade(int p) { return (p * 78913) >> 18; }

/// Binades 2^p, p = -1074 .. 1023 (the smallest subnormal is 2^-1074).
constexpr int kLowestBinade = -1074;
constexpr int kHighestBinade = 1023;

/// Per binade [2^p, 2^(p+1)): the smallest normalised 64-bit mantissa m (value m * 2^(p-63))
/// that is at least 10^(DecadeOfBinade(p) + 1), or all ones when that power lies above the
/// binade. A mantissa at or above it belongs to the next decade.
constexpr std::array<std::uint64_t, kHighestBinade - kLowestBinade + 1> MakeDecadeThresholds() {
    std::array<std::uint64_t, kHighestBinade - kLowestBinade + 1> table{};
    for (int p = kLowestBinade; p <= kHighestBinade; ++p) {
        const int next = DecadeOfBinade(p) + 1;
        std::uint64_t threshold = ~std::uint64_t{0};
        if (next >= kLowestScale && next <= kHighestScale) {
            const PowerOfTen128& power =
                kPowersOfTen[static_cast<std::size_t>(next - kLowestScale)];
            // 10^next ~ power * 2^exponent lies in [2^(exponent+127), 2^(exponent+128)).
            if (power.exponent + 127 == p) {
                const bool exact = next >= 0 && next <= kExactScaleLimit && power.low == 0;
                threshold = power.high + (exact ? 0 : 1);  // the ceiling of the 64-bit mantissa
            }
        }
        table[static_cast<std::size_t>(p - kLowestBinade)] = threshold;
    }
    return table;
}

constexpr auto kDecadeThresholds = MakeDecadeThresholds();

constexpr std::uint64_t kFifteenDigits = 1'000'000'000'000'000ULL;  // 10^15

/// A number of up to 68 32-bit limbs (2176 bits): room for 2^53 * 10^338 and for
/// 2^54 * 2^1074, the largest the exact decision below forms.
class Exact {
public:
    explicit Exact(std::uint64_t value) {
        limb_[0] = static_cast<std::uint32_t>(value);
        limb_[1] = static_cast<std::uint32_t>(value >> 32);
        size_ = 2;
    }
    void MultiplyByFives(int count) {
        for (; count >= 13; count -= 13) Multiply(1'220'703'125U);  // 5^13
        std::uint32_t rest = 1;
        for (; count > 0; --count) rest *= 5;
        Multiply(rest);
    }
    void ShiftLeft(int bits) {
        const int words = bits / 32;
        const int rest = bits % 32;
        for (int i = size_ - 1; i >= 0; --i) {
            limb_[static_cast<std::size_t>(i + words)] = limb_[static_cast<std::size_t>(i)];
        }
        for (int i = 0; i < words; ++i) limb_[static_cast<std::size_t>(i)] = 0;
        size_ += words;
        if (rest != 0) {
            std::uint32_t carry = 0;
            for (int i = words; i < size_; ++i) {
                const std::uint32_t v = limb_[static_cast<std::size_t>(i)];
                limb_[static_cast<std::size_t>(i)] = (v << rest) | carry;
                carry = v >> (32 - rest);
            }
            limb_[static_cast<std::size_t>(size_++)] = carry;
        }
    }
    /// -1, 0 or 1 as a < b, a == b, a > b.
    friend int Compare(const Exact& a, const Exact& b) {
        for (int i = std::max(a.size_, b.size_) - 1; i >= 0; --i) {
            const std::uint32_t x = i < a.size_ ? a.limb_[static_cast<std::size_t>(i)] : 0;
            const std::uint32_t y = i < b.size_ ? b.limb_[static_cast<std::size_t>(i)] : 0;
            if (x != y) return x < y ? -1 : 1;
        }
        return 0;
    }

private:
    void Multiply(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (int i = 0; i < size_; ++i) {
            const std::uint64_t t =
                static_cast<std::uint64_t>(limb_[static_cast<std::size_t>(i)]) * factor + carry;
            limb_[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        if (carry != 0)
            limb_[static_cast<std::size_t>(size_++)] = static_cast<std::uint32_t>(carry);
    }
    std::array<std::uint32_t, 68> limb_{};
    int size_ = 0;
};

/// The sign of m * 2^q * 10^k - (whole + 1/2), in exact integer arithmetic: compares
/// m * 5^k * 2^(k+q+1) with (2 whole + 1), each side's negative powers moved to the other.
int CompareWithHalf(std::uint64_t m, int q, int k, std::uint64_t whole) {
    Exact value(m);
    Exact half(2 * whole + 1);
    if (k >= 0) {
        value.MultiplyByFives(k);
    } else {
        half.MultiplyByFives(-k);
    }
    const int twos = k + q + 1;
    if (twos >= 0) {
        value.ShiftLeft(twos);
    } else {
        half.ShiftLeft(-twos);
    }
    return Compare(value, half);
}

/// floor(m * 2^q * 10^k) (m < 2^64 with its top bit set) and whether rounding it to the nearest
/// integer, an exact half to even, goes up. The 192-bit product of m and the table's mantissa
/// gives the integer part and 64 bits of fraction; with an exact power the rest of the fraction
/// is exact too, and a tie shows as a fraction of exactly one half. With a power cut off below,
/// the product lies under the exact value by less than one unit of the 64-bit fraction, so only
/// a fraction within a few units of one half needs the exact comparison (exact ties there are
/// the 16-digit integers and 10^k's own neighbours; the rest never meet it).
struct Scaled {
    std::uint64_t whole = 0;
    bool up = false;
};

[[gnu::always_inline]] inline Scaled Scale(std::uint64_t m, int q, int k) {
    const PowerOfTen128& power = kPowersOfTen[static_cast<std::size_t>(k - kLowestScale)];
    const Uint128 lowProduct = static_cast<Uint128>(m) * power.low;
    const Uint128 highProduct = static_cast<Uint128>(m) * power.high;
    const auto r0 = static_cast<std::uint64_t>(lowProduct);
    const Uint128 middle = (highProduct & ~std::uint64_t{0}) + (lowProduct >> 64);
    const auto r1 = static_cast<std::uint64_t>(middle);
    const auto r2 = static_cast<std::uint64_t>((highProduct >> 64) + (middle >> 64));
    // The product is in [2^190, 2^192) and the scaled value below 2^54: the point lies
    // 128 + shift bits up, shift = 10 .. 20.
    const int shift = -(q + power.exponent) - 128;
    Scaled result;
    result.whole = r2 >> shift;
    const std::uint64_t fraction = (r2 << (64 - shift)) | (r1 >> shift);
    const bool restZero = (r1 << (64 - shift)) == 0 && r0 == 0;
    constexpr std::uint64_t kHalf = 1ULL << 63;
    if (k >= 0 && k <= kExactScaleLimit) {
        const bool tie = fraction == kHalf && restZero;
        result.up = tie ? (result.whole & 1) != 0 : fraction >= kHalf;
        return result;
    }
    if (fraction + 4 >= kHalf && fraction <= kHalf + 3) {
        // m * 2^q: the same value with the normalising shift undone is fine for the exact check.
        const int sign = CompareWithHalf(m, q, k, result.whole);
        result.up = sign > 0 || (sign == 0 && (result.whole & 1) != 0);
        return result;
    }
    result.up = fraction >= kHalf;
    return result;
}

/// A positive finite double as m * 2^q exactly, m with its top bit set (subnormals too), and
/// its decade e: 10^e <= m * 2^q < 10^(e+1).
struct Decomposed {
    std::uint64_t m = 0;
    int q = 0;
    int e = 0;
};

[[gnu::always_inline]] inline Decomposed Decompose(double magnitude) {
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const auto biased = static_cast<int>(bits >> 52);
    std::uint64_t m = bits & ((1ULL << 52) - 1);
    int q = -1074;
    if (biased != 0) {
        m |= 1ULL << 52;
        q = biased - 1075;
    }
    const int zeros = std::countl_zero(m);
    m <<= zeros;
    q -= zeros;
    // magnitude lies in [2^p, 2^(p+1)), p = q + 63; its decade is floor(p log10 2), or one more
    // from the binade's threshold on. (A normalised mantissa has its low 11 bits clear, so it
    // never reaches the all-ones "no threshold".)
    const int p = q + 63;
    const int e = DecadeOfBinade(p) +
                  (m >= kDecadeThresholds[static_cast<std::size_t>(p - kLowestBinade)] ? 1 : 0);
    return {m, q, e};
}

[[gnu::always_inline]] inline void FifteenDigitsAsInteger(double magnitude, std::uint64_t& integer,
                                                          int& exponent) {
    const Decomposed d = Decompose(magnitude);
    const std::uint64_t m = d.m;
    const int q = d.q;
    int e = d.e;
    const Scaled scaled = Scale(m, q, 14 - e);
    integer = scaled.whole + (scaled.up ? 1 : 0);
    if (integer >= kFifteenDigits) {  // 999999999999999.5 and up: 10^15, one decade higher
        integer /= 10;
        ++e;
    }
    exponent = e;
}

/// The four digits of the result file's form, taken to 15 significant digits and then rounded
/// half away from zero on the fifth, mostly without forming the 15 digits: y = x * 10^(3-e) lies
/// in [1000, 10000), and the 15 digits are y to eleven decimals. Rounding those on the first
/// decimal gives what rounding y itself does, except where y's fraction lies just below one half,
/// within half a unit of the eleventh decimal (there the 15 digits may end in 5000000000 and
/// round up). With the table's mantissa cut to 64 bits y comes out low by less than 2^-49. A
/// fraction within 2^-36 below one half, a band far wider than both, gives false: the caller
/// takes the 15-digit way there. A carry to 10000 is the caller's, as with the 15 digits.
[[gnu::always_inline]] inline bool FourDigitsDirect(double magnitude, std::uint32_t& four,
                                                    int& exponent) {
    const Decomposed d = Decompose(magnitude);
    const PowerOfTen128& power = kPowersOfTen[static_cast<std::size_t>(3 - d.e - kLowestScale)];
    const Uint128 product = static_cast<Uint128>(d.m) * power.high;
    // y = product * 2^-s; product lies in [2^126, 2^128) and y in [2^9, 2^14): s = 112 .. 118.
    const int s = -(d.q + power.exponent) - 64;
    const auto whole = static_cast<std::uint32_t>(product >> s);
    const auto fraction = static_cast<std::uint64_t>(product >> (s - 64));  // its top 64 bits
    constexpr std::uint64_t kHalf = 1ULL << 63;
    constexpr std::uint64_t kMargin = 1ULL << 28;  // 2^-36 of a unit
    if (fraction < kHalf && kHalf - fraction <= kMargin) return false;
    four = whole + (fraction >= kHalf ? 1U : 0U);
    exponent = d.e;
    return true;
}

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

void FifteenDigitInteger(double magnitude, std::uint64_t& integer, int& exponent) {
    FifteenDigitsAsInteger(magnitude, integer, exponent);
}

void FifteenDigits(double magnitude, char* digits, int& exponent) {
    std::uint64_t integer = 0;
    FifteenDigitInteger(magnitude, integer, exponent);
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

/// FormatReal's general way, for every digits and extra: the 15-digit string rounded again.
std::size_t WriteRealByDigitString(char* const buffer, double x, std::int32_t digits, bool extra) {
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

/// (n + d / 2) / d for the divisor 10^places, places = 5 .. 11: the 15-digit integer rounded
/// half away from zero at a decimal place, each with a constant divisor.
std::uint64_t RoundAtPlace(std::uint64_t n, int places) {
    switch (places) {
        case 5:
            return (n + 50'000ULL) / 100'000ULL;
        case 6:
            return (n + 500'000ULL) / 1'000'000ULL;
        case 7:
            return (n + 5'000'000ULL) / 10'000'000ULL;
        case 8:
            return (n + 50'000'000ULL) / 100'000'000ULL;
        case 9:
            return (n + 500'000'000ULL) / 1'000'000'000ULL;
        case 10:
            return (n + 5'000'000'000ULL) / 10'000'000'000ULL;
        default:
            return (n + 50'000'000'000ULL) / 100'000'000'000ULL;
    }
}

/// "00" to "99": two digits at a time.
constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

char* WritePair(char* out, std::uint32_t pair) {
    std::memcpy(out, kDigitPairs.data() + 2 * pair, 2);
    return out + 2;
}

/// The five decimals of a rounded value (0 .. 99999), dropping trailing zeros beyond the third.
char* WriteFiveDecimals(char* out, std::uint32_t decimals) {
    const std::uint32_t third = decimals / 100;  // the first three, 0 .. 999
    const std::uint32_t lastTwo = decimals % 100;
    *out++ = static_cast<char>('0' + third / 100);
    out = WritePair(out, third % 100);
    if (lastTwo == 0) return out;
    if (lastTwo % 10 == 0) {
        *out++ = static_cast<char>('0' + lastTwo / 10);
        return out;
    }
    return WritePair(out, lastTwo);
}

/// The digits of a whole number below 100000, without leading zeros ("0" for zero).
char* WriteWhole(char* out, std::uint32_t whole) {
    if (whole < 10) {
        *out++ = static_cast<char>('0' + whole);
    } else if (whole < 100) {
        out = WritePair(out, whole);
    } else if (whole < 1000) {
        *out++ = static_cast<char>('0' + whole / 100);
        out = WritePair(out, whole % 100);
    } else if (whole < 10000) {
        out = WritePair(out, whole / 100);
        out = WritePair(out, whole % 100);
    } else {
        *out++ = static_cast<char>('0' + whole / 10000);
        out = WritePair(out, whole / 100 % 100);
        out = WritePair(out, whole % 100);
    }
    return out;
}

/// FormatReal(x, 3, true), the form of every real in a project file, from the 15-digit integer
/// itself: the same rounding as the digit string's (half away from zero at the fifth decimal
/// of the fixed form or of the mantissa), with constant divisors only.
std::size_t WriteRealThreeDecimals(char* const buffer, double x) {
    char* out = buffer;
    const double magnitude = std::fabs(x);
    if (magnitude == 0.0) {  // -0 too: the bare mask
        for (char c : std::string_view("0.000")) *out++ = c;
        return 5;
    }
    // The nearest doubles to 10^-2 and 10^4, as the general way compares.
    const bool fixed = 0.01 <= magnitude && magnitude < 10000.0;
    std::uint64_t fifteen = 0;
    int exponent = 0;
    detail::FifteenDigitsAsInteger(magnitude, fifteen, exponent);
    *out = '-';
    out += std::signbit(x) ? 1 : 0;
    if (fixed) {
        // Digits down to 10^-5: exponent + 6 of the 15 (4 .. 10), a value in units of 10^-5.
        const std::uint64_t units = RoundAtPlace(fifteen, 9 - exponent);
        out = WriteWhole(out, static_cast<std::uint32_t>(units / 100'000U));
        *out++ = '.';
        out = WriteFiveDecimals(out, static_cast<std::uint32_t>(units % 100'000U));
    } else {
        auto six = static_cast<std::uint32_t>(RoundAtPlace(fifteen, 9));
        if (six == 1'000'000U) {  // rounded up into the next decade
            six = 100'000U;
            ++exponent;
        }
        *out++ = static_cast<char>('0' + six / 100'000U);
        *out++ = '.';
        out = WriteFiveDecimals(out, six % 100'000U);
        *out++ = 'E';
        out = WriteExponent(out, exponent, false);
    }
    return static_cast<std::size_t>(out - buffer);
}

std::size_t WriteReal(char* const buffer, double x, std::int32_t digits, bool extra) {
    if (digits == 3 && extra) return WriteRealThreeDecimals(buffer, x);
    return WriteRealByDigitString(buffer, x, digits, extra);
}

/// The exponents of the scientific form with their signs, one for every decade of doubles.
struct ExponentText {
    std::array<char, 8> bytes{};
    std::size_t length = 0;
};
constexpr int kLowestExponentText = -324;
constexpr int kHighestExponentText = 308;
constexpr auto kExponentTexts = [] {
    std::array<ExponentText, kHighestExponentText - kLowestExponentText + 1> texts{};
    for (int e = kLowestExponentText; e <= kHighestExponentText; ++e) {
        ExponentText& text = texts[static_cast<std::size_t>(e - kLowestExponentText)];
        text.bytes[text.length++] = e < 0 ? '-' : '+';
        const int magnitude = e < 0 ? -e : e;
        if (magnitude >= 100) text.bytes[text.length++] = static_cast<char>('0' + magnitude / 100);
        if (magnitude >= 10)
            text.bytes[text.length++] = static_cast<char>('0' + magnitude / 10 % 10);
        text.bytes[text.length++] = static_cast<char>('0' + magnitude % 10);
    }
    return texts;
}();

[[gnu::always_inline]] inline std::size_t WriteScientific(char* const buffer, double x) {
    char* out = buffer;
    const double magnitude = std::fabs(x);
    if (magnitude == 0.0) {  // -0 too
        constexpr std::string_view kZero = "0.000E+0";
        for (char c : kZero) *out++ = c;
        return kZero.size();
    }
    std::uint32_t four = 0;
    int exponent = 0;
    if (!detail::FourDigitsDirect(magnitude, four, exponent)) {
        std::uint64_t fifteen = 0;
        detail::FifteenDigitsAsInteger(magnitude, fifteen, exponent);
        // Four digits from the 15-digit integer, rounded half away from zero on its fifth
        // digit, as the digit string would be.
        four = static_cast<std::uint32_t>((fifteen + 50'000'000'000ULL) / 100'000'000'000ULL);
    }
    if (four == 10000) {
        four = 1000;
        ++exponent;
    }
    *out = '-';
    out += std::signbit(x) ? 1 : 0;
    const std::uint32_t first = four / 1000;
    const std::uint32_t rest = four - 1000 * first;
    out[0] = static_cast<char>('0' + first);
    out[1] = '.';
    out[2] = static_cast<char>('0' + rest / 100);
    WritePair(out + 3, rest % 100);
    out[5] = 'E';
    // "+0" to "+308", "-1" to "-324", eight bytes each: copied whole, the room holds them.
    const ExponentText& text =
        kExponentTexts[static_cast<std::size_t>(exponent - kLowestExponentText)];
    std::memcpy(out + 6, text.bytes.data(), text.bytes.size());
    out += 6 + text.length;
    return static_cast<std::size_t>(out - buffer);
}

}  // namespace

char* WriteFileReal(char* out, double x) {
    if (!std::isfinite(x)) {
        for (char c : NonFiniteText(x)) *out++ = c;
        return out;
    }
    return out + WriteRealThreeDecimals(out, x);
}

void AppendFormatReal(std::string& out, double x, std::int32_t digits, bool extra) {
    if (!std::isfinite(x)) {
        out.append(NonFiniteText(x));
        return;
    }
    std::array<char, kTextCapacity> buffer;
    out.append(buffer.data(), WriteReal(buffer.data(), x, digits, extra));
}

std::string detail::FormatRealByDigitString(double x, std::int32_t digits, bool extra) {
    if (!std::isfinite(x)) return std::string(NonFiniteText(x));
    std::array<char, kTextCapacity> buffer;
    return {buffer.data(), WriteRealByDigitString(buffer.data(), x, digits, extra)};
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
    out.resize(start + kScientificRoom);
    out.resize(start + WriteScientific(out.data() + start, x));
}

namespace {

[[gnu::always_inline]] inline char* WriteScientificAt(char* out, double x) {
    if (!std::isfinite(x)) [[unlikely]] {
        for (char c : NonFiniteText(x)) *out++ = c;
        return out;
    }
    return out + WriteScientific(out, x);
}

}  // namespace

char* WriteFormatScientific(char* out, double x) { return WriteScientificAt(out, x); }

char* WriteScientificList(char* out, const double* values, std::size_t count, char separator) {
    for (std::size_t i = 0; i < count; ++i) {
        out = WriteScientificAt(out, values[i]);
        *out++ = separator;
    }
    return out;
}

std::string FormatScientific(double x) {
    std::string text;
    AppendFormatScientific(text, x);
    return text;
}

}  // namespace bermwise::text
