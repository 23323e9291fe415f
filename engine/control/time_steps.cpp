// engine/control/time_steps.cpp - the division of the construction stages into time steps.
#include <cmath>
#include <cstdint>

#include "engine/control/initial_state.h"
#include "project/kinds.h"

namespace bermwise::engine {
namespace {

// Changes of the surface smaller than this are no change.
constexpr double kSmallestChange = 0.0001;

// A count of 0 becomes 1, so the caller can divide by the result. A negative count passes through
// and yields no steps.
std::int16_t DivisionsOf(const project::StageRecord& stage) {
    if (stage.TimeDivisions < INT16_MIN || stage.TimeDivisions > INT16_MAX)
        throw EngineFault("a stage's division count does not fit 16 bits");
    return stage.TimeDivisions == 0 ? std::int16_t{1}
                                    : static_cast<std::int16_t>(stage.TimeDivisions);
}

}  // namespace

// Works in two passes over the stages: the first counts the steps so the tables can be reserved,
// the second appends one entry per step to each table. Elapsed time and surface level carry over
// from stage to stage, so the stages must be in chronological order.
void BuildTimeSteps(EngineState& st, double& initialSurface, const project::ProjectData& project) {
    st.StepCount = 0;
    st.StepStage.Clear();
    st.StepTime.Clear();
    st.StepRise.Clear();
    st.StepDt.Clear();
    st.StepLevel.Clear();
    st.StepOutput.Clear();

    const project::ProcessSection& process = project.Process;
    // Summed in a wider type so that the limit is tested before the total is narrowed.
    long long total = 0;
    for (int j = 1; j <= process.StageCount; ++j) {
        const std::int16_t divisions = DivisionsOf(process.Stages(j));
        if (divisions > 0) total += divisions;
    }
    if (total > INT16_MAX) throw EngineFault("more time steps than a 16-bit count holds");
    const int steps = static_cast<int>(total);
    st.StepStage.Reserve(steps);
    st.StepTime.Reserve(steps);
    st.StepRise.Reserve(steps);
    st.StepDt.Reserve(steps);
    st.StepLevel.Reserve(steps);
    st.StepOutput.Reserve(steps);

    initialSurface = project.Layers.Models(1).TopElevation;
    double surface = initialSurface;
    double elapsed = 0;
    for (int j = 1; j <= process.StageCount; ++j) {
        const project::StageRecord& stage = process.Stages(j);
        const std::int16_t divisions = DivisionsOf(stage);
        const double length = static_cast<double>(stage.Days) / divisions;

        // The stage's last fill or removal load decides the change of the surface.
        double change = 0;
        bool hasFill = false;
        bool byElevation = false;
        for (int l = 1; l <= stage.LoadCount; ++l) {
            const project::LoadRecord& load = stage.Loads(l);
            const project::LoadKind kind = project::LoadKindOf(load.Kind);
            if (kind != project::LoadKind::Fill && kind != project::LoadKind::Removal) continue;
            hasFill = true;
            byElevation = load.ByElevation != 0;
            // An elevation is a target level, so it takes no sign from the load kind; it becomes a
            // difference once the last such load is known.
            if (byElevation) {
                change = load.Height;
            } else {
                change = kind == project::LoadKind::Fill ? static_cast<double>(load.Height)
                                                         : -static_cast<double>(load.Height);
            }
        }
        double rise = 0;
        if (hasFill) {
            // With the surface at 2.0, a target of 5.0 and 3 divisions, change is 3.0 and rise
            // 1.0, giving step levels 3.0, 4.0 and 5.0.
            if (byElevation) change = change - surface;
            rise = change / divisions;
        }
        for (int k = 1; k <= divisions; ++k) {
            elapsed = elapsed + length;
            st.StepStage.Append(static_cast<std::int16_t>(j));
            st.StepTime.Append(elapsed);
            st.StepDt.Append(length);
            st.StepRise.Append(rise);
            // Measured from the level at the stage's start, which is why surface must stay
            // unchanged until this loop ends.
            st.StepLevel.Append(k * rise + surface);
            // Flag 2 outputs every step of the stage, flag 1 only its last.
            const bool output = stage.ResultFlag == 2 || (stage.ResultFlag == 1 && k == divisions);
            st.StepOutput.Append(output ? kTrue : kFalse);
            ++st.StepCount;
        }
        if (std::fabs(change) > kSmallestChange) surface = surface + change;
    }
}

}  // namespace bermwise::engine
