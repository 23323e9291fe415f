// engine/core/engine_state.cpp - the engine state of each thread, for the documented two-argument
// RunCalculation.
#include "engine/core/engine_state.h"

#include <memory>

namespace bermwise::engine {

EngineState& TheEngineState() {
    // About a quarter megabyte of element tables: on the heap, once per thread that asks, so
    // that the two-argument RunCalculation keeps its documented outcome without two threads
    // ever writing one record.
    thread_local const std::unique_ptr<EngineState> state = std::make_unique<EngineState>();
    return *state;
}

}  // namespace bermwise::engine
