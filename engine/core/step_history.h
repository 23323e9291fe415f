// engine/core/step_history.h - the surface and the layers at the end of every time step of a
// calculation, for the charts of settlement against time, the degree of consolidation and the
// fit of a calculation to settlement-plate readings.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/engine_state.h"

namespace bermwise::engine {

/// Every time step of a calculation's last pass (the pass whose results are written), not only
/// its output steps. Entry s - 1 is step s. The surface values are those the output steps
/// record, before they are rounded to 32-bit floats.
struct StepHistory {
    std::vector<double> Time;        ///< end of the step [days]
    std::vector<double> Settlement;  ///< surface settlement, positive downwards [m]
    std::vector<double> Surface;     ///< surface elevation [m]
    /// Fill placed: the surface above the pass's starting surface plus the settlement [m].
    std::vector<double> FillThickness;
    int LayerCount = 0;  ///< the project's layers
    /// Compression of layer b at the end of step s at (s - 1) * LayerCount + (b - 1) [m].
    std::vector<double> LayerSettlement;

    [[nodiscard]] std::size_t Steps() const noexcept { return Time.size(); }
    /// Compression of layer `layer` (from 1) at entry `index` (from 0); out of range throws.
    [[nodiscard]] double LayerAt(std::size_t index, int layer) const {
        return LayerSettlement.at(index * static_cast<std::size_t>(LayerCount) +
                                  static_cast<std::size_t>(layer - 1));
    }
};

/// Empties history and sets aside room for st.StepCount steps of layerCount layers, so that
/// recording a step allocates nothing.
void PrepareStepHistory(const EngineState& st, int layerCount, StepHistory& history);

/// Appends step `step`'s surface and layer compressions; startLevel [m] is the surface
/// elevation at the start of the pass. Elements without a layer count for no layer.
void RecordStepHistory(const EngineState& st, int step, double startLevel, StepHistory& history);

}  // namespace bermwise::engine
