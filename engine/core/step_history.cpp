// engine/core/step_history.cpp - recording the surface and the layers of every time step.
#include "engine/core/step_history.h"

#include <algorithm>

namespace bermwise::engine {

void PrepareStepHistory(const EngineState& st, int layerCount, StepHistory& history) {
    const auto steps = static_cast<std::size_t>(std::max<int>(st.StepCount, 0));
    history.LayerCount = std::max(layerCount, 0);
    for (auto* column :
         {&history.Time, &history.Settlement, &history.Surface, &history.FillThickness}) {
        column->clear();
        column->reserve(steps);
    }
    history.LayerSettlement.clear();
    history.LayerSettlement.reserve(steps * static_cast<std::size_t>(history.LayerCount));
}

void RecordStepHistory(const EngineState& st, int step, double startLevel, StepHistory& history) {
    // Summed from the bottom up, as the output steps sum the settlement of the top, so that
    // both give the same bits.
    double top = 0;
    for (int i = st.ElemCount; i >= 1; --i) top += st.ElemSettle(i);
    history.Time.push_back(st.StepTime(step));
    history.Settlement.push_back(top);
    history.Surface.push_back(st.SurfaceLevel);
    history.FillThickness.push_back(st.SurfaceLevel + top - startLevel);

    const std::size_t first = history.LayerSettlement.size();
    history.LayerSettlement.resize(first + static_cast<std::size_t>(history.LayerCount), 0.0);
    for (int i = 1; i <= st.ElemCount; ++i) {
        const int layer = st.ElemPropLayer(i);
        if (layer >= 1 && layer <= history.LayerCount)
            history.LayerSettlement[first + static_cast<std::size_t>(layer - 1)] +=
                st.ElemSettle(i);
    }
}

}  // namespace bermwise::engine
