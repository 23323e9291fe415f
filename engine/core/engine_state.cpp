// engine/core/engine_state.cpp - the engine state of each thread, for the documented two-argument
// RunCalculation.
#include "engine/core/engine_state.h"

#include <memory>

namespace bermwise::engine {

EngineState& TheEngineState() {
    // About a quarter megabyte of element tables: on the heap, once per thread that asks, so
    // that the two-argument RunCalculation keeps its documented outcome without two threads
    // ever writing one record.
#if defined(__MINGW32__)
    // MinGW-w64's runtime frees a thread's emulated thread-local storage before it runs that
    // thread's thread-local destructors, so a thread-local owner crashes its thread at exit.
    // There the state of a thread that asked is never freed: the programs ask on their main
    // thread only (the batch's worker threads calculate on states of their own).
    thread_local EngineState* state = nullptr;
    if (state == nullptr) state = new EngineState();
    return *state;
#else
    thread_local const std::unique_ptr<EngineState> state = std::make_unique<EngineState>();
    return *state;
#endif
}

}  // namespace bermwise::engine
