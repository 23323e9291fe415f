// uncertainty/uncertain_parameters.cpp - reading the file of uncertain parameters.
#include "uncertainty/uncertain_parameters.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/text_files.h"
#include "text/key_value.h"
#include "text/number_text.h"

namespace bermwise::uncertainty {
namespace {

// Reads the uncertain quantities and their correlations from key/value lines and checks them.
// ParseUncertainParameters turns each line into an UncertainParameter, refuses overlaps with
// earlier ones, and holds correlations back until every quantity is known; only then are names
// resolved, the matrix filled and its positive definiteness tested by CholeskyFactor. The first
// error ends the parse with a message and no parameters. CheckAgainstProject is a separate later
// step, because parsing knows nothing of the project's layers.
constexpr char kFileNotRead[] = "不確定ﾊﾟﾗﾒｰﾀのﾌｧｲﾙが読めません。";
constexpr char kUnknownKey[] =
    "項目が不明です（compressibility, permeability, yield, boundary 層番号, correlation）。";
constexpr char kFactorForm[] =
    "分布が読めません（lognormal 変動係数 [層番号,…]、変動係数は0以上）。";
constexpr char kShiftForm[] = "分布が読めません（normal 標準偏差[m]、0以上）。";
constexpr char kLayerList[] = "層番号が読めません（1以上の整数をカンマで区切る）。";
constexpr char kBoundaryNumber[] = "層境界の番号が読めません（2以上の整数）。";
constexpr char kTwice[] = "同じ層に二度指定されています。";
constexpr char kCorrelationForm[] =
    "相関が読めません（correlation = 名前 名前 係数、係数は-1より大きく1より小さい）。";
constexpr char kCorrelationTwice[] = "この組の相関は二度指定されています。";
constexpr char kNotPositiveDefinite[] = "相関の組み合わせが成り立ちません（正定値でない）。";

std::string LineError(std::size_t line, std::string_view what) {
    return "不確定ﾊﾟﾗﾒｰﾀ " + std::to_string(line) + "行目: " + std::string(what);
}

// The words are views into text, so they are valid only while the caller's text lives. Runs of
// blanks yield no empty words, and a blank text gives an empty list.
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

// A whole number of at least `least`, written as plain digits.
std::optional<int> WholeNumber(std::string_view text, int least) {
    int value = 0;
    // from_chars takes no leading blank or plus sign and reports a value too large for int as an
    // error; the test on end refuses trailing characters, so "3a" is not read as 3.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < least) {
        return std::nullopt;
    }
    return value;
}

// Zero is accepted and means no variation; negative, infinite and NaN values are refused.
std::optional<double> Spread(std::string_view text) {
    const std::optional<double> value = text::StrictNumber(text);
    if (!value || !std::isfinite(*value) || *value < 0) return std::nullopt;
    return value;
}

// "1,3" or "1, 3": the words after the spread joined, split at commas.
std::optional<std::vector<int>> LayerList(std::span<const std::string_view> words) {
    std::string joined;
    for (std::string_view w : words) joined += w;
    std::vector<int> layers;
    std::size_t start = 0;
    // The loop runs once more when start equals the length, so a trailing comma leaves an empty
    // last piece, which WholeNumber refuses: "1," fails just as "1,,3" does.
    while (start <= joined.size()) {
        std::size_t comma = joined.find(',', start);
        if (comma == std::string::npos) comma = joined.size();
        const std::optional<int> n =
            WholeNumber(std::string_view(joined).substr(start, comma - start), 1);
        if (!n) return std::nullopt;
        layers.push_back(*n);
        start = comma + 1;
    }
    // Ascending order is what Covers needs for its binary search, and it brings duplicates side by
    // side so that "1,3,1" is refused here.
    std::sort(layers.begin(), layers.end());
    if (std::adjacent_find(layers.begin(), layers.end()) != layers.end()) return std::nullopt;
    return layers;
}

// Two lines clash only within one kind. An empty layer list stands for every layer, so it clashes
// with any other line of its kind, while "1,3" and "2" can stand together.
bool Overlap(const UncertainParameter& a, const UncertainParameter& b) {
    if (a.kind != b.kind) return false;
    if (a.kind == ParameterKind::Boundary) return a.boundary == b.boundary;
    if (a.layers.empty() || b.layers.empty()) return true;
    for (int n : a.layers) {
        if (b.Covers(n)) return true;
    }
    return false;
}

std::optional<ParameterKind> FactorKind(std::string_view key) {
    if (key == "compressibility") return ParameterKind::Compressibility;
    if (key == "permeability") return ParameterKind::Permeability;
    if (key == "yield") return ParameterKind::Yield;
    return std::nullopt;
}

// Owns copies of its names because it waits until all lines are read, beyond the life of the line
// it was read from. The line number is kept for errors found then.
struct PendingCorrelation {
    std::string first, second;
    double value = 0;
    std::size_t line = 0;
};

// "boundary 2" written as one key or as two words of a correlation.
std::optional<int> BoundaryKey(std::string_view key) {
    // The prefix test alone would let "boundary2" through; the key must split into exactly two
    // words, the second a whole number of at least 2.
    if (!key.starts_with("boundary")) return std::nullopt;
    const std::vector<std::string_view> words = Words(key);
    if (words.size() != 2 || words[0] != "boundary") return std::nullopt;
    return WholeNumber(words[1], 2);
}

// Reads one correlation's names and coefficient: "a b 0.5", where a name may be "boundary N".
std::optional<PendingCorrelation> ReadCorrelation(std::string_view value, std::size_t line) {
    const std::vector<std::string_view> words = Words(value);
    std::vector<std::string> names;
    std::size_t i = 0;
    // The last word is left for the coefficient. "compressibility boundary 2 0.5" takes one word,
    // then two joined as "boundary 2", and stops at index 3, the last word; a word too many or too
    // few fails the check after the loop.
    while (i + 1 < words.size() && names.size() < 2) {
        if (words[i] == "boundary" && i + 2 < words.size()) {
            names.push_back("boundary " + std::string(words[i + 1]));
            i += 2;
        } else {
            names.emplace_back(words[i]);
            ++i;
        }
    }
    if (names.size() != 2 || i + 1 != words.size()) return std::nullopt;
    const std::optional<double> r = text::StrictNumber(words[i]);
    // Written as a negated range so that NaN, for which both comparisons are false, is refused as
    // well. The ends -1 and 1 are excluded.
    if (!r || !(*r > -1 && *r < 1)) return std::nullopt;
    return PendingCorrelation{names[0], names[1], *r, line};
}

}  // namespace

// Correlation lines are matched against this text, so its spelling must stay equal to the keys the
// parser accepts.
std::string UncertainParameter::Name() const {
    switch (kind) {
        case ParameterKind::Compressibility:
            return "compressibility";
        case ParameterKind::Permeability:
            return "permeability";
        case ParameterKind::Yield:
            return "yield";
        case ParameterKind::Boundary:
            break;
    }
    return "boundary " + std::to_string(boundary);
}

// Relies on layers being ascending. A boundary has no layer list and would answer true for any n,
// so ask this only of factors.
bool UncertainParameter::Covers(int n) const {
    return layers.empty() || std::binary_search(layers.begin(), layers.end(), n);
}

std::string UncertainParameters::Fingerprint() const {
    // Shortest round-trip forms: two spreads that differ in any bit give different texts.
    auto exact = [](double x) {
        char buffer[32];
        const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, x);
        return std::string(buffer, error == std::errc() ? end : buffer);
    };
    std::string text;
    // Quantities go in file order with a separator after each, so the same lines in another order
    // give another text, as their positions in the samples differ too.
    for (const UncertainParameter& p : parameters) {
        text += p.Name();
        text += ':';
        text += exact(p.spread);
        for (int n : p.layers) text += ',' + std::to_string(n);
        text += ';';
    }
    for (double r : correlation) text += exact(r) + ' ';
    // Folded to 16 hexadecimal digits (FNV-1a), so that it fits one word of a slice file.
    std::uint64_t hash = 14695981039346656037ULL;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    char hex[17];
    // Filled from the last digit to the first, four bits at a time, so a small hash keeps its
    // leading zeros and the result is always 16 digits.
    for (int k = 15; k >= 0; --k) {
        hex[k] = "0123456789abcdef"[hash & 15];
        hash >>= 4;
    }
    hex[16] = '\0';
    return hex;
}

ParametersOutcome ParseUncertainParameters(std::span<const std::string> lines) {
    ParametersOutcome outcome;
    // Leaves outcome.parameters unset, so a caller can tell failure by the missing parameters as
    // well as by the message.
    auto fail = [&](std::size_t line, std::string_view what) {
        outcome.error = LineError(line, what);
        return outcome;
    };

    UncertainParameters result;
    std::vector<PendingCorrelation> pending;
    text::LineReader file(std::vector<std::string>(lines.begin(), lines.end()));
    text::KeyValueLine kv;
    while (true) {
        if (!text::ReadKeyValue(file, kv, "#")) break;
        // The logical line ends at the last physical line read.
        const std::size_t line = file.Position();
        if (kv.Line.empty()) continue;
        if (kv.Key == kv.Line) return fail(line, kUnknownKey);  // no "="

        if (kv.Key == "correlation") {
            std::optional<PendingCorrelation> c = ReadCorrelation(kv.Value, line);
            if (!c) return fail(line, kCorrelationForm);
            // Names are not looked up yet, so a correlation line may stand before the quantities
            // it names.
            pending.push_back(std::move(*c));
            continue;
        }

        UncertainParameter p;
        p.line = line;
        const std::vector<std::string_view> words = Words(kv.Value);
        if (const std::optional<ParameterKind> kind = FactorKind(kv.Key)) {
            p.kind = *kind;
            if (words.size() < 2 || words[0] != "lognormal") return fail(line, kFactorForm);
            const std::optional<double> spread = Spread(words[1]);
            if (!spread) return fail(line, kFactorForm);
            p.spread = *spread;
            if (words.size() > 2) {
                std::optional<std::vector<int>> layers = LayerList(std::span(words).subspan(2));
                if (!layers) return fail(line, kLayerList);
                p.layers = std::move(*layers);
            }
        } else if (kv.Key.starts_with("boundary")) {
            const std::optional<int> n = BoundaryKey(kv.Key);
            if (!n) return fail(line, kBoundaryNumber);
            p.kind = ParameterKind::Boundary;
            p.boundary = *n;
            if (words.size() != 2 || words[0] != "normal") return fail(line, kShiftForm);
            const std::optional<double> spread = Spread(words[1]);
            if (!spread) return fail(line, kShiftForm);
            p.spread = *spread;
        } else {
            return fail(line, kUnknownKey);
        }
        // Compares the new line with every one accepted so far, and the error names the later of
        // the two.
        for (const UncertainParameter& earlier : result.parameters) {
            if (Overlap(earlier, p)) return fail(line, kTwice);
        }
        result.parameters.push_back(std::move(p));
    }

    const std::size_t n = result.parameters.size();
    result.correlation.assign(n * n, 0.0);
    // Each quantity correlates fully with itself and, until a line says otherwise, not at all with
    // the others.
    for (std::size_t i = 0; i < n; ++i) result.correlation[i * n + i] = 1;
    // Returns nullopt on success and the message on failure. A key shared by several lines, such
    // as two permeability lines for different layers, is ambiguous and refused, since a
    // correlation has no way to name the layers.
    auto find = [&](const std::string& name, std::size_t line,
                    std::size_t& index) -> std::optional<std::string> {
        std::size_t found = 0;
        for (std::size_t k = 0; k < n; ++k) {
            if (result.parameters[k].Name() == name) {
                index = k;
                ++found;
            }
        }
        if (found == 1) return std::nullopt;
        return LineError(line, "相関の「" + name + "」に当たる行が" +
                                   (found == 0 ? "ありません。" : "複数あります。"));
    };
    for (const PendingCorrelation& c : pending) {
        std::size_t i = 0;
        std::size_t j = 0;
        for (auto [name, index] : {std::pair{&c.first, &i}, std::pair{&c.second, &j}}) {
            if (std::optional<std::string> error = find(*name, c.line, *index)) {
                outcome.error = std::move(*error);
                return outcome;
            }
        }
        // Both names led to the same quantity, whose correlation with itself is fixed at 1.
        if (i == j) return fail(c.line, kCorrelationForm);
        if (result.correlation[i * n + j] != 0) return fail(c.line, kCorrelationTwice);
        result.correlation[i * n + j] = c.value;
        // Both halves are written to keep the matrix symmetric, so naming the pair in reverse
        // order meets the same entry.
        result.correlation[j * n + i] = c.value;
    }
    // The identity needs no test. Coefficients can each be in range and still contradict each
    // other: 0.9 between 1 and 2, 0.9 between 1 and 3 and -0.9 between 2 and 3 leave a negative
    // last pivot. The fault lies in the set as a whole, so the last correlation line is reported.
    if (!pending.empty() && !CholeskyFactor(result.correlation, n)) {
        return fail(pending.back().line, kNotPositiveDefinite);
    }
    outcome.parameters = std::move(result);
    return outcome;
}

ParametersOutcome ReadUncertainParameters(const std::string& path) {
    std::optional<std::vector<std::string>> lines = platform::Text().ReadLines(path);
    if (!lines) {
        ParametersOutcome outcome;
        outcome.error = kFileNotRead;
        return outcome;
    }
    return ParseUncertainParameters(*lines);
}

// Stops at the first number beyond the project's layer count. Lower limits were enforced in
// parsing, and a factor without a layer list passes because it names no particular layer.
std::string CheckAgainstProject(const UncertainParameters& parameters,
                                const project::ProjectData& project) {
    const int count = project.Layers.ModelCount;
    for (const UncertainParameter& p : parameters.parameters) {
        if (p.kind == ParameterKind::Boundary) {
            if (p.boundary > count) {
                return LineError(p.line,
                                 "層" + std::to_string(p.boundary) + "がﾌﾟﾛｼﾞｪｸﾄにありません。");
            }
            continue;
        }
        for (int n : p.layers) {
            if (n > count) {
                return LineError(p.line, "層" + std::to_string(n) + "がﾌﾟﾛｼﾞｪｸﾄにありません。");
            }
        }
    }
    return {};
}

// Works row by row, reading only the lower half of matrix, so symmetry is the caller's duty. For
// two quantities correlated by 0.5 the rows are 1, 0 and 0.5, 0.866.
std::optional<std::vector<double>> CholeskyFactor(std::span<const double> matrix, std::size_t n) {
    std::vector<double> l(n * n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j <= i; ++j) {
            double sum = matrix[i * n + j];
            // Takes off what the earlier columns already account for; those entries of rows i and
            // j are complete by now because rows are filled from the top and from the left.
            for (std::size_t k = 0; k < j; ++k) sum -= l[i * n + k] * l[j * n + k];
            if (i == j) {
                // A pivot this small is a matrix that only rounding keeps from being singular.
                if (!(sum > 1e-12)) return std::nullopt;
                l[i * n + i] = std::sqrt(sum);
            } else {
                // The divisor is not zero: row j passed the pivot test before row i was begun.
                l[i * n + j] = sum / l[j * n + j];
            }
        }
    }
    return l;
}

}  // namespace bermwise::uncertainty
