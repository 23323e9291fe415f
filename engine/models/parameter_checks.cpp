// engine/models/parameter_checks.cpp - the codes of the soil parameters' check letters.
#include "engine/models/parameter_checks.h"

#include "engine/core/error_codes.h"

namespace bermwise::engine {
namespace {

struct LetterEntry {
    std::string_view letter;
    std::int16_t code;
};

// Letters are matched as whole strings, so "CV" never picks up the "CVC" or "CVS" entry and the
// order of the rows is free.
constexpr LetterEntry kLetters[] = {
    {"MV", Code(ErrorCode::Mv)},        {"MVS", Code(ErrorCode::OverconsolidatedMv)},
    {"CV", Code(ErrorCode::Cv)},        {"CVC", Code(ErrorCode::Cvc)},
    {"CVS", Code(ErrorCode::Cvs)},      {"K0", Code(ErrorCode::K0)},
    {"CC", Code(ErrorCode::Cc)},        {"CS", Code(ErrorCode::Cs)},
    {"CR", Code(ErrorCode::Cr)},        {"E0", Code(ErrorCode::E0)},
    {"ALP", Code(ErrorCode::Alpha)},    {"V0", Code(ErrorCode::V0)},
    {"D", Code(ErrorCode::DrainPitch)}, {"DW", Code(ErrorCode::DrainRadius)},
};

constexpr std::int16_t kUnknownLetter = Code(ErrorCode::UnknownParameter);

}  // namespace

std::int16_t CheckValue(double value, std::string_view letter, bool allowZero) {
    if (allowZero) {
        // Testing for the passing case sends NaN on to the failure code, since its comparisons are
        // false; value < 0 would let it through.
        if (value >= 0) return 0;
        return letter == "E0" ? Code(ErrorCode::E0) : kUnknownLetter;
    }
    if (value > 0) return 0;
    for (const LetterEntry& entry : kLetters) {
        if (entry.letter == letter) return entry.code;
    }
    // Only a refused value gets here: 5 with an unlisted letter has already returned 0, while -5
    // gives this code.
    return kUnknownLetter;
}

}  // namespace bermwise::engine
