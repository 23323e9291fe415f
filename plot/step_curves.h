// plot/step_curves.h - the surface and the layers at the end of every time step of a
// calculation, as plain numbers the time charts draw instead of the stored output steps.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace bermwise::plot {

/// Every time step of one calculation, filled by whoever calculated it (the charts do not
/// calculate). Entry i of each surface vector is the end of step i + 1; the vectors have the
/// same length, times increasing.
struct StepCurves {
    std::vector<double> time;        ///< end of the step [days]
    std::vector<double> settlement;  ///< surface settlement, positive downwards [m]
    std::vector<double> surface;     ///< surface elevation [m]
    std::vector<double> fill;        ///< fill thickness placed [m]
    int layerCount = 0;              ///< the project's layers
    /// Compression of layer b (from 1) at the end of entry i at i * layerCount + (b - 1) [m].
    std::vector<double> layerCompression;
    std::vector<std::string> layerNames;  ///< one per layer, in the project's order
    /// The settlement the column reaches under the last load when its consolidation has ended
    /// [m]; nullopt when it was not calculated.
    std::optional<double> finalSettlement;

    [[nodiscard]] std::size_t Steps() const noexcept { return time.size(); }
    /// Compression of layer `layer` (from 1) at entry `index` (from 0); out of range throws.
    [[nodiscard]] double LayerAt(std::size_t index, int layer) const {
        return layerCompression.at(index * static_cast<std::size_t>(layerCount) +
                                   static_cast<std::size_t>(layer - 1));
    }
};

}  // namespace bermwise::plot
