// project/kinds.h - the numbered kinds a project file and the engine's element tables hold: the
// compression model of a layer (mdl), the consolidation state of an element and the kind of a
// stage's load item. Their numbers are the file's and the host's; they never change.
#pragma once

#include <cstdint>

namespace bermwise::project {

/// A layer's compression model, ModelRecord::ModelType (mdl). A file may hold any number; one
/// outside these has no rules of its own.
enum class CompressionModel : std::int32_t {
    DrainageLayer = 0,  ///< drains freely, compresses at once with its mv
    ConstantMv = 1,     ///< one mv and one cv
    MvTable = 2,        ///< mv from a p - mv table
    Cc = 3,             ///< e - log p with Cc, Cs and a yield stress
    CcPrime = 4,        ///< log(1 + e) - log p with Cc, Cs and a yield stress
    PeTable = 5,        ///< e from a p - e table
};

/// The model a stored model number names (any number, including ones without rules).
constexpr CompressionModel ModelOf(std::int32_t number) noexcept {
    return static_cast<CompressionModel>(number);
}
/// The number stored for a model.
constexpr std::int32_t NumberOf(CompressionModel model) noexcept {
    return static_cast<std::int32_t>(model);
}
/// Whether a layer of model number mdl is a drainage layer.
constexpr bool IsDrainageLayer(std::int32_t mdl) noexcept {
    return ModelOf(mdl) == CompressionModel::DrainageLayer;
}

/// An element's consolidation state, the engine's ElemState.
enum class ElementState : std::int16_t {
    NotConsolidating = 1,      ///< a drainage-layer or boundary element
    OverConsolidated = 2,      ///< below its yield stress, compressing
    Swelling = -2,             ///< below its yield stress, swelling in the last step
    NormallyConsolidated = 3,  ///< at its yield stress
};

constexpr ElementState StateOf(std::int16_t number) noexcept {
    return static_cast<ElementState>(number);
}
constexpr std::int16_t NumberOf(ElementState state) noexcept {
    return static_cast<std::int16_t>(state);
}
/// Below the yield stress, compressing or swelling.
constexpr bool IsOverConsolidated(std::int16_t state) noexcept {
    return StateOf(state) == ElementState::OverConsolidated ||
           StateOf(state) == ElementState::Swelling;
}

/// The kind of a stage's load item, LoadRecord::Kind.
enum class LoadKind : std::int32_t {
    Fill = 0,       ///< [bank]: fill placed
    Removal = 1,    ///< [bkes]: fill taken away
    WaterHead = 2,  ///< [head]: a drainage layer's water head changes
};

constexpr LoadKind LoadKindOf(std::int32_t number) noexcept {
    return static_cast<LoadKind>(number);
}
constexpr std::int32_t NumberOf(LoadKind kind) noexcept { return static_cast<std::int32_t>(kind); }
/// A load item that places or takes away fill, as against one that changes a water head.
constexpr bool MovesFill(std::int32_t kind) noexcept {
    return LoadKindOf(kind) == LoadKind::Fill || LoadKindOf(kind) == LoadKind::Removal;
}

}  // namespace bermwise::project
