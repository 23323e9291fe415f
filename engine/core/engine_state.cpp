// engine/core/engine_state.cpp - the process's one engine state.
#include "engine/core/engine_state.h"

#include <memory>

namespace bermwise::engine {

EngineState& TheEngineState() {
    // About a quarter megabyte of element tables: on the heap, once, for the process's life.
    static const std::unique_ptr<EngineState> state = std::make_unique<EngineState>();
    return *state;
}

}  // namespace bermwise::engine
