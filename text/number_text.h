// text/number_text.h - number text in both directions: the lenient reading of value texts, the
// strict reading of whole texts, the conversions to the fields' types and the written forms of real
// numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bermwise::text {

/// The numeric value of a value text, read leniently: blanks, tabs and line feeds anywhere are
/// ignored; an optional sign, digits with at most one ".", an optional exponent (E or D in
/// either case, optional sign, digits); the first other character ends the number; no digit
/// gives 0 (".5" is 0.5, "abc" is 0). No radix prefixes ("&H10" is 0). A value beyond the
/// double range is +-infinity (the conversions below then refuse it), one below it +-0.
double NumericValue(std::string_view text);
/// NumericValue's short way on its own: a text that is all an optional sign and
/// "digits[.digits][E[sign]digits]" with at most 15 significant digits and a decimal exponent
/// within 22 (every number the writers write) gives its correctly rounded value; any other
/// text gives false. Such a value is finite and below 1e37, so every float field holds it.
bool ShortDecimalValue(std::string_view text, double& value);

/// Strict conversion of a whole text: optional surrounding blanks, optional sign, digits with
/// an optional "." and at least one digit, an optional exponent (E or e, optional sign,
/// digits). Anything else gives nullopt: no "D" exponent, grouping, radix prefix, inf or nan;
/// neither does a value beyond the double range (one below it is 0).
std::optional<double> StrictNumber(std::string_view text);

/// The nearest 32-bit float (0 for values below the smallest one); nullopt for infinities,
/// NaN and values that no float is nearest to (beyond the largest float by half a step).
std::optional<float> ToSingle(double value);
/// The nearest 32-bit integer, halves to the even neighbour; nullopt outside the range.
std::optional<std::int32_t> ToLong(double value);
/// The nearest 16-bit integer, halves to the even neighbour; nullopt outside the range.
std::optional<std::int16_t> ToShort(double value);

/// The one text form of real numbers in written project files, the result list and the log.
/// digits 3 with extra true gives three to five decimals for 0.01 <= |x| < 10000 ("20.000",
/// "1.23457") and exponent form otherwise ("9.990E-3", "1.2345E4"). The value is first taken
/// to 15 significant decimal digits, then rounded half away from zero at the last shown digit;
/// the form is chosen on x itself, so a carry may show "10000.000" or "1.000E-2". digits 0 is
/// taken as 1, |digits| above 99 as 99. Infinities and NaN (which no writer should pass) give
/// "Inf", "-Inf" and "NaN".
std::string FormatReal(double x, std::int32_t digits, bool extra);
/// FormatReal appended to out, for writers of many numbers (no allocation when out has room).
void AppendFormatReal(std::string& out, double x, std::int32_t digits, bool extra);
/// Room FormatReal(x, 3, true) needs at most: "-1.23457E-308" and "-9999.99999" fit.
inline constexpr std::size_t kFileRealRoom = 16;
/// FormatReal(x, 3, true) written at out, which has kFileRealRoom bytes of room; returns the end.
char* WriteFileReal(char* out, double x);

/// The result file's scientific form "0.000E+0": one digit, three decimals, "E", the exponent's
/// sign and digits ("1.235E+1", "-1.230E-2", "0.000E+0"); rounded like FormatReal; -0 is
/// "0.000E+0"; non-finite values as for FormatReal.
std::string FormatScientific(double x);
void AppendFormatScientific(std::string& out, double x);
/// Room the scientific form needs at most: "-1.234E-308" and "-Inf" fit.
inline constexpr std::size_t kScientificRoom = 16;
/// FormatScientific written at out, which has kScientificRoom bytes of room; returns the end.
char* WriteFormatScientific(char* out, double x);
/// The values of values[0, count) in the scientific form, each followed by separator, written
/// at out, which has count * (kScientificRoom + 1) bytes of room; returns the end. One call for
/// a result line: the same text as WriteFormatScientific value by value.
char* WriteScientificList(char* out, const double* values, std::size_t count, char separator);

template <class T>
constexpr T LargerOf(T a, T b) {
    return a > b ? a : b;
}
constexpr std::int32_t AbsInteger(std::int16_t i) { return i < 0 ? -std::int32_t{i} : i; }

}  // namespace bermwise::text
