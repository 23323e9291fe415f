// shell/fill_load.cpp - the choice of the fill load and the kind that its height implies.
#include "shell/fill_load.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "project/kinds.h"
#include "text/flag.h"

namespace bermwise::shell {
namespace {

using project::LoadRecord;
using project::ProjectData;
using project::StageRecord;

constexpr std::int32_t kFill = project::NumberOf(project::LoadKind::Fill);
constexpr std::int32_t kRemoval = project::NumberOf(project::LoadKind::Removal);
constexpr int kLargestNumber = std::numeric_limits<std::int16_t>::max();

bool TakesPart(const LoadRecord& load) { return project::MovesFill(load.Kind); }

// An elevation load below the ground it stands on digs; level with it or above, it fills.
void DecideByGround(LoadRecord& load, float ground) {
    load.Kind = load.Height < ground ? kRemoval : kFill;
}

}  // namespace

FillLoadRef FindFillLoad(const ProjectData& project) {
    const auto& process = project.Process;
    for (int n = std::min(process.StageCount, kLargestNumber); n >= 1; --n) {
        const StageRecord& stage = process.Stages(n);
        const int loads = std::min(stage.LoadCount, kLargestNumber);
        for (int i = 1; i <= loads; ++i) {
            if (TakesPart(stage.Loads(i))) {
                return {static_cast<std::int16_t>(n), static_cast<std::int16_t>(i)};
            }
        }
    }
    return {};
}

void NormalizeFillLoad(std::int16_t stage, std::int16_t load, ProjectData& project) {
    LoadRecord& fill = project.Process.Stages(stage).Loads(load);
    if (fill.ByElevation == text::kFalse) {
        // A negative thickness is a removal of that thickness; zero counts as a fill.
        if (fill.Height < 0) {
            fill.Kind = kRemoval;
            fill.Height = -fill.Height;
        } else {
            fill.Kind = kFill;
        }
        return;
    }

    // The ground under an elevation load: walk back through the earlier stages, adding the
    // thickness loads met, until an elevation load gives a level to add them to. A removal's
    // thickness is added like a fill's, as the host does. The load's own stage never counts.
    float sum = 0;
    bool seen = false;
    for (int j = stage - 1; j >= 1; --j) {
        const StageRecord& earlier = project.Process.Stages(j);
        for (int i = 1; i <= earlier.LoadCount; ++i) {
            const LoadRecord& other = earlier.Loads(i);
            if (!TakesPart(other)) continue;
            if (other.ByElevation == text::kFalse) {
                sum = sum + other.Height;
                seen = true;
            } else {
                DecideByGround(fill, sum + other.Height);
                return;
            }
        }
    }
    // With no earlier fill or removal there is nothing to say that the file's kind is wrong.
    if (!seen) return;
    DecideByGround(fill, sum + project.Layers.Models(1).TopElevation);
}

double SignedHeight(const LoadRecord& load) {
    if (load.ByElevation != text::kFalse) return static_cast<double>(load.Height);
    return load.Kind == kRemoval ? -static_cast<double>(load.Height)
                                 : static_cast<double>(load.Height);
}

void PlaceHeight(FillLoadRef fill, double height, ProjectData& project) {
    project.Process.Stages(fill.stage).Loads(fill.load).Height = static_cast<float>(height);
    NormalizeFillLoad(fill.stage, fill.load, project);
}

}  // namespace bermwise::shell
