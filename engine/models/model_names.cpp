// engine/models/model_names.cpp - each model's names, reached through the registry.
#include "engine/models/model_names.h"

#include "engine/models/registry.h"

namespace bermwise::engine {

ModelNames ModelNamesOf(std::int32_t mdl) {
    return WithModel(mdl, [](auto model) { return decltype(model)::kNames; });
}

}  // namespace bermwise::engine
