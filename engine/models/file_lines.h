// engine/models/file_lines.h - the lines a layer's block of a project file holds for its model,
// as each model gives them: what every program hands the project writer, and what the report
// shows a layer's parameters from.
#pragma once

#include <cstdint>

#include "project/model_lines.h"

namespace bermwise::engine {

/// The parameter lines of a layer of model number mdl; a number no model has keeps the drain
/// lines alone.
project::ParameterLines ModelFileLines(std::int32_t mdl);

}  // namespace bermwise::engine
