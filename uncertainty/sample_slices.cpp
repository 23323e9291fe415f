// uncertainty/sample_slices.cpp - slice files written, read and merged.
#include "uncertainty/sample_slices.h"

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <map>
#include <string_view>

#include "platform/text_files.h"

namespace bermwise::uncertainty {
namespace {

// Turns slices of samples into line-based text and back, and joins several slices into the
// surfaces of the whole run. SliceText and ParseSlice mirror each other: the parser takes the
// header records by position, so a record changed in one has to change in the other. ReadSlice
// hands a file's lines to ParseSlice, and MergeSlices works on slices already parsed, relying on
// the ranges and surface counts checked there. Failures come back as error text beside an empty
// optional.
constexpr char kMagic[] = "bermwise-sample-slice";
constexpr char kVersion[] = "1";

// The words are views into text, which must outlive them. Runs of blanks count as one, but a tab
// stays part of its word; a blank line gives no words.
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ') ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

template <class Number>
std::optional<Number> ReadWhole(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops quietly at the first character that does not fit, so "12x" is caught only
    // by comparing end. Empty text and overflow come back as errors.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string LineError(std::size_t line) {
    return "標本ﾌｧｲﾙ " + std::to_string(line) + "行目が読めません。";
}

}  // namespace

std::string ExactText(double x) {
    // The shortest form of a double takes at most 24 characters, sign and exponent included.
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, x);
    return error == std::errc() ? std::string(buffer, end) : std::string("nan");
}

std::optional<double> ReadExact(std::string_view text) {
    const std::optional<double> value = ReadWhole<double>(text);
    // from_chars also accepts "inf" and "nan", which must not get in as heights or surfaces.
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

// Both ends count from 1 and are included, unlike the half-open range from 0 of CalculateSamples.
// "1:2:3" fails because "2:3" is not a whole number; the upper end is not compared with any sample
// count here.
std::optional<std::pair<std::size_t, std::size_t>> ParseSliceRange(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const auto first = ReadWhole<std::size_t>(text.substr(0, colon));
    const auto last = ReadWhole<std::size_t>(text.substr(colon + 1));
    if (!first || !last || *first < 1 || *last < *first) return std::nullopt;
    return std::pair{*first, *last};
}

std::string SliceText(const SampleSlice& slice) {
    const SliceHeader& h = slice.header;
    // Appended piece by piece: a file of a million surfaces is built without temporaries.
    std::string text;
    // The views may point at to_string temporaries, which live until the call's full expression
    // ends; the words must not be kept beyond it.
    auto line = [&text](std::initializer_list<std::string_view> words) {
        bool first = true;
        for (std::string_view w : words) {
            if (!first) text += ' ';
            text += w;
            first = false;
        }
        text += '\n';
    };
    line({kMagic, kVersion});
    line({"samples", std::to_string(h.samples)});
    line({"slice", std::to_string(h.first), std::to_string(h.last)});
    line({"seed", std::to_string(h.seed)});
    line({"sampling", h.sampling == SamplingMethod::MonteCarlo ? "montecarlo" : "latin"});
    // Has to be a single non-empty word, or ParseSlice refuses the line.
    line({"parameters", h.parameters});
    for (const HeightSurfaces& at : slice.heights) {
        text += "height ";
        text += ExactText(at.height);
        for (double s : at.surfaces) {
            text += ' ';
            text += ExactText(s);
        }
        text += '\n';
    }
    return text;
}

SliceOutcome ParseSlice(std::span<const std::string> lines) {
    SliceOutcome outcome;
    SampleSlice slice;
    SliceHeader& h = slice.header;
    // The header's records, each once and in this order, before the first height.
    const char* const keys[] = {kMagic, "samples", "slice", "seed", "sampling", "parameters"};
    std::size_t n = 0;
    for (; n < lines.size(); ++n) {
        const std::vector<std::string_view> w = Words(lines[n]);
        bool ok = !w.empty();
        if (ok && n < std::size(keys)) {
            ok = w[0] == keys[n];
            if (ok && n == 0) ok = w.size() == 2 && w[1] == kVersion;
            if (ok && n == 1) {
                // A wrong number of words is passed on as "", which ReadWhole rejects, so one test
                // covers both cases.
                const auto v = ReadWhole<std::size_t>(w.size() == 2 ? w[1] : "");
                ok = v && *v >= 1;
                if (ok) h.samples = *v;
            }
            if (ok && n == 2) {
                const auto a = ReadWhole<std::size_t>(w.size() == 3 ? w[1] : "");
                const auto b = ReadWhole<std::size_t>(w.size() == 3 ? w[2] : "");
                // Needs samples from the line before. The order checked here also keeps last -
                // first from wrapping below zero in the height records.
                ok = a && b && *a >= 1 && *a <= *b && *b <= h.samples;
                if (ok) {
                    h.first = *a;
                    h.last = *b;
                }
            }
            if (ok && n == 3) {
                const auto v = ReadWhole<std::uint64_t>(w.size() == 2 ? w[1] : "");
                ok = v.has_value();
                if (ok) h.seed = *v;
            }
            if (ok && n == 4) {
                ok = w.size() == 2 && (w[1] == "latin" || w[1] == "montecarlo");
                if (ok) {
                    h.sampling = w[1] == "latin" ? SamplingMethod::LatinHypercube
                                                 : SamplingMethod::MonteCarlo;
                }
            }
            if (ok && n == 5) {
                ok = w.size() == 2;
                if (ok) h.parameters = std::string(w[1]);
            }
        } else if (ok) {
            // The keyword, the height and last - first + 1 surfaces: slice 1 250 needs 249 + 3 =
            // 252 words.
            ok = w[0] == "height" && w.size() == h.last - h.first + 3;
            HeightSurfaces at;
            if (ok) {
                const std::optional<double> height = ReadExact(w[1]);
                ok = height.has_value();
                at.height = height.value_or(0);
            }
            for (std::size_t k = 2; ok && k < w.size(); ++k) {
                const std::optional<double> s = ReadExact(w[k]);
                ok = s.has_value();
                // The 0 for an unreadable word never gets out: ok is false then, and the whole
                // record is dropped.
                at.surfaces.push_back(s.value_or(0));
            }
            if (ok) slice.heights.push_back(std::move(at));
        }
        if (!ok) {
            outcome.error = LineError(n + 1);
            return outcome;
        }
    }
    if (n < std::size(keys)) {
        outcome.error = LineError(n + 1);
        return outcome;
    }
    outcome.slice = std::move(slice);
    return outcome;
}

SliceOutcome ReadSlice(const std::string& path) {
    std::optional<std::vector<std::string>> lines = platform::Text().ReadLines(path);
    SliceOutcome outcome;
    if (!lines) {
        outcome.error = "標本ﾌｧｲﾙが読めません: " + path;
        return outcome;
    }
    outcome = ParseSlice(*lines);
    if (!outcome.slice) outcome.error = path + ": " + outcome.error;
    return outcome;
}

MergeOutcome MergeSlices(std::span<const SampleSlice> slices) {
    MergeOutcome outcome;
    if (slices.empty()) {
        outcome.error = "標本ﾌｧｲﾙがありません。";
        return outcome;
    }
    SliceHeader run = slices.front().header;
    run.first = 1;
    run.last = run.samples;
    outcome.header = run;

    std::vector<HeightSurfaces> heights;
    std::vector<std::vector<bool>> held;  // per height, per sample
    for (const SampleSlice& slice : slices) {
        // The comparison covers every field, so the slice's own range is widened to 1 .. samples
        // first; otherwise slices of different ranges would never match.
        SliceHeader h = slice.header;
        h.first = 1;
        h.last = h.samples;
        if (!(h == run)) {
            outcome.error = "標本ﾌｧｲﾙの標本数、種、抽出法または不確定ﾊﾟﾗﾒｰﾀが一致しません。";
            return outcome;
        }
        for (const HeightSurfaces& at : slice.heights) {
            // Heights match by exact equality, which works across files because ExactText reads
            // back as the same double. Index k serves heights and held alike, so both grow
            // together.
            std::size_t k = 0;
            while (k < heights.size() && heights[k].height != at.height) ++k;
            if (k == heights.size()) {
                // The zeros only hold places; held tells which surfaces have really arrived.
                heights.push_back({at.height, std::vector<double>(run.samples, 0.0)});
                held.emplace_back(run.samples, false);
            }
            for (std::size_t i = slice.header.first; i <= slice.header.last; ++i) {
                if (held[k][i - 1]) {
                    outcome.error = "高さ " + ExactText(at.height) + " の標本" + std::to_string(i) +
                                    "が二度あります。";
                    return outcome;
                }
                held[k][i - 1] = true;
                // For a slice 251 .. 500, sample 251 moves from index 0 of the slice to index 250
                // of the run.
                heights[k].surfaces[i - 1] = at.surfaces[i - slice.header.first];
            }
        }
    }
    // Gaps can be judged only once every slice is in. With 1000 samples and slices 1 .. 250 and
    // 501 .. 1000, sample 251 is reported.
    for (std::size_t k = 0; k < heights.size(); ++k) {
        for (std::size_t i = 1; i <= run.samples; ++i) {
            if (!held[k][i - 1]) {
                outcome.error = "高さ " + ExactText(heights[k].height) + " の標本" +
                                std::to_string(i) + "がありません。";
                return outcome;
            }
        }
    }
    if (heights.empty()) {
        outcome.error = "標本ﾌｧｲﾙに高さがありません。";
        return outcome;
    }
    // Set only after all checks, so heights with a value are complete; the header is filled in
    // earlier and can accompany an error.
    outcome.heights = std::move(heights);
    return outcome;
}

}  // namespace bermwise::uncertainty
