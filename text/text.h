// text/text.h - the text, number and path helpers shared by the readers, the writers, the
// engine's small file readers and the shell: the key/value line syntax of the host's files,
// number text in both directions, token splitting, and Windows-style paths.
//
// Every text is UTF-8; positions and lengths count code points ("characters"), never bytes,
// except AnsiByteLength. "Trim" removes the blank U+0020 only (not tabs, not U+3000).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bermwise::text {

/// A flag as the host stores it: -1 for true, 0 for false.
using Flag = std::int16_t;
inline constexpr Flag kTrue = -1;
inline constexpr Flag kFalse = 0;

// ---------------------------------------------------------------------------------------------
// Key/value line syntax

/// One logical line of the key/value syntax.
struct KeyValueLine {
    std::string Key;    ///< trimmed text before the first "="; the whole trimmed line without "="
    Flag IsList = kFalse;  ///< Value begins with "{" and ends with "}"
    std::string Value;  ///< trimmed text after the first "=", one pair of enclosing quotes removed
    std::string Line;   ///< the logical line after comment removal and joining
};

/// An open text file as the key/value reader sees it: its decoded physical lines and a cursor.
class LineReader {
public:
    explicit LineReader(std::vector<std::string> lines) : lines_(std::move(lines)) {}
    [[nodiscard]] bool AtEnd() const noexcept { return next_ >= lines_.size(); }
    /// The next physical line; must not be called at the end.
    const std::string& Next() { return lines_[next_++]; }

private:
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
};

/// Reads the next logical line (comments removed, continued lines joined) into line. True when
/// one was read; false at the end of the file, with all four fields cleared. Only the first
/// character of commentChar is used; "#" when it is empty. Linear in the length of the text.
bool ReadKeyValue(LineReader& file, KeyValueLine& line, std::string_view commentChar);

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

// ---------------------------------------------------------------------------------------------
// Number text

/// The numeric value of a value text, read leniently: blanks, tabs and line feeds anywhere are
/// ignored; an optional sign, digits with at most one ".", an optional exponent (E or D in
/// either case, optional sign, digits); the first other character ends the number; no digit
/// gives 0 (".5" is 0.5, "abc" is 0). No radix prefixes ("&H10" is 0). A value beyond the
/// double range is +-infinity (the conversions below then refuse it), one below it +-0.
double NumericValue(std::string_view text);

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

/// The result file's scientific form "0.000E+0": one digit, three decimals, "E", the exponent's
/// sign and digits ("1.235E+1", "-1.230E-2", "0.000E+0"); rounded like FormatReal; -0 is
/// "0.000E+0"; non-finite values as for FormatReal.
std::string FormatScientific(double x);
void AppendFormatScientific(std::string& out, double x);

/// Splits a line at blanks, U+3000, commas, tabs, CR and LF; double quotes and apostrophes group
/// (either closes what the other opened); the comment character (first of commentChar, "#" when
/// empty) ends the line. Token k goes to items[k - 1] and count receives the number of tokens.
/// False, with count = items.size() + 1, as soon as a token does not fit into items. The
/// comment character ends the line inside quotes as well (the token so far counts); a quoted
/// section that is never closed is lost.
[[nodiscard]] bool SplitTokens(std::string_view line, std::span<std::string> items,
                               std::int16_t& count, std::string_view commentChar);

/// Length of the text in bytes of the host's code page (through the platform layer).
std::int32_t AnsiByteLength(std::string_view text);

template <class T>
constexpr T LargerOf(T a, T b) {
    return a > b ? a : b;
}
constexpr std::int32_t AbsInteger(std::int16_t i) { return i < 0 ? -std::int32_t{i} : i; }
template <class T>
constexpr Flag ToFlag(T n) {
    return n != T{} ? kTrue : kFalse;
}

// ---------------------------------------------------------------------------------------------
// Paths (Windows style; on POSIX "/" separates folders as well as "\")

/// Splits path into folder (up to and including the last separator), base (name before its
/// first ".") and ext (after it); returns by mode 0 folder, 1 base, 2 ext, 3 name, 4 folder and
/// base, any other mode "". folder, base and ext are always filled.
std::string SplitPath(std::string_view path, std::int32_t mode, std::string& folder,
                      std::string& base, std::string& ext);
/// SplitPath when only the result is wanted.
std::string SplitPath(std::string_view path, std::int32_t mode);

/// text followed by the separator (first character of separator, "\" when empty) unless it
/// already ends with it; "" gives the separator alone.
std::string AddTrailingSeparator(std::string_view text, std::string_view separator);

/// True when path names an existing plain file (through the platform layer). Never fails.
bool FileExists(const std::string& path);

// ---------------------------------------------------------------------------------------------
// UTF-8 code points

/// Number of code points in a UTF-8 text.
std::size_t CodePointCount(std::string_view text);
/// The text from its code point number `first` (0-based) on; "" when it has fewer.
std::string_view FromCodePoint(std::string_view text, std::size_t first);
/// Lower case of ASCII letters only (the host compares headings and keys this way).
std::string AsciiLower(std::string_view text);

}  // namespace bermwise::text
