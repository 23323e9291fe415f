// engine/core/input_fault.cpp - the text of an input fault's place and value.
#include "engine/core/input_fault.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace bermwise::engine {
namespace {

// The number is written as given, with no range check; PlaceText gets here only with numbers above
// 0.
std::string Placed(std::string_view what, int number, std::string_view name) {
    std::string text(what);
    text += ' ';
    text += std::to_string(number);
    if (!name.empty()) {
        text += " (";
        text += name;
        text += ')';
    }
    return text;
}

// The fewest digits that give the value back, with a decimal point where a person reads one
// ("0.0001", "250"), in powers of ten beyond.
template <class T>
std::string Shortest(T value) {
    const T size = value < 0 ? -value : value;
    // Zero needs its own test because it lies below the 1e-5 bound. 250 stays fixed as "250",
    // while 1e7 is already outside the range and becomes "1e+07".
    const bool plain = size == 0 || (size >= T(1e-5) && size < T(1e7));
    char buffer[400];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value,
                      plain ? std::chars_format::fixed : std::chars_format::scientific);
    if (error != std::errc()) return "?";
    return std::string(buffer, end);
}

}  // namespace

std::string LayerPlace(int layer, std::string_view name) { return Placed("層", layer, name); }

std::string StagePlace(int stage, std::string_view name) { return Placed("ステージ", stage, name); }

std::string ValueText(double value) {
    // NaN and the infinities are answered first, so Shortest sees only finite values.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "+∞" : "-∞";
    const auto narrow = static_cast<float>(value);
    // The round trip through float picks the digits: a widened 0.001f compares equal and prints as
    // "0.001", while the double 0.1 does not and is printed from the double itself.
    if (static_cast<double>(narrow) == value) return Shortest(narrow);
    return Shortest(value);
}

std::string CountText(long long value) { return std::to_string(value); }

std::string PlaceText(const InputFault& fault) {
    std::string text;
    // A layer takes precedence over a stage, and Section is used only when neither number is
    // positive.
    if (fault.Layer > 0) {
        text = LayerPlace(fault.Layer, fault.Name);
    } else if (fault.Stage > 0) {
        text = StagePlace(fault.Stage, fault.Name);
    } else {
        text = fault.Section;
    }
    // With an empty Section the text starts directly with the key, without a stray separator.
    if (!text.empty()) text += ": ";
    text += fault.Key;
    if (!fault.Value.empty()) {
        text += " = ";
        text += fault.Value;
    }
    if (!fault.Rule.empty()) {
        text += " (";
        text += fault.Rule;
        text += ')';
    }
    return text;
}

}  // namespace bermwise::engine
