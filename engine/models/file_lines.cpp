// engine/models/file_lines.cpp - each model's file lines, reached through the registry.
#include "engine/models/file_lines.h"

#include "engine/models/registry.h"

namespace bermwise::engine {

project::ParameterLines ModelFileLines(std::int32_t mdl) {
    return WithModel(mdl, [](auto model) { return decltype(model)::kFileLines; });
}

}  // namespace bermwise::engine
