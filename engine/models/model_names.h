// engine/models/model_names.h - how a compression model is named where a layer is shown to a
// person (the printed report): its name in Japanese and in English and the names of its
// parameters that differ between models, as each model gives them beside its file lines.
#pragma once

#include <cstdint>

namespace bermwise::engine {

/// A model's names; the ones a model does not give keep the form most models write.
struct ModelNames {
    const char* japanese = nullptr;  ///< nullptr for a number no model has: shown by its number
    const char* english = nullptr;
    const char* ccLine = "Cc";  ///< the compression index its cc line holds
    const char* pairs = "";     ///< what the pairs of its pv list are, when it has one ("p-mv")
};

/// The names of model number mdl (a number no model has has none).
[[nodiscard]] ModelNames ModelNamesOf(std::int32_t mdl);

}  // namespace bermwise::engine
