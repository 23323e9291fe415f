// project/project.cpp - the defaults of a new project and the end of a self-weight run.
#include "project/project.h"

#include <algorithm>

#include "platform/files.h"
#include "text/number_text.h"

namespace bermwise::project {

void ResetProject(ProjectData& project) {
    ProjectData fresh;
    fresh.Property.Description = platform::WallClock().NowGeneralDate();
    fresh.Property.WaterUnitWeight = 9.8F;
    fresh.Property.FloatEnabled = kFalse;
    fresh.Property.FloatTolerance = 0.001F;
    fresh.Property.FloatFactor = 1.0F;
    fresh.Property.FloatIterations = 5;
    fresh.Property.SolverMethod = 1;

    fresh.Layers.WaterLevel = 0;
    fresh.Layers.BottomElevation = 0;
    fresh.Layers.TopDrainage = 1;
    fresh.Layers.BottomDrainage = 1;

    // A new project has one empty stage that writes its results at its last step.
    StageRecord stage;
    stage.ResultFlag = 1;
    fresh.Process.StageCount = 1;
    fresh.Process.Stages.Append(std::move(stage));

    project = std::move(fresh);
}

void RestoreModelTypes(ProjectData& project) {
    // The count and the table agree in every project we build; the smaller one keeps a slip of
    // ours from turning the engine's fault path into a second fault.
    const int layers = std::min(project.Layers.ModelCount, project.Layers.Models.Count());
    for (int i = 1; i <= layers; ++i) {
        ModelRecord& model = project.Layers.Models(i);
        // ToLong rounds halves to the even neighbour (2.5 -> 2, 3.5 -> 4); the saved copy is
        // always an integer the engine took from ModelType, so it is always in range.
        if (const auto type = text::ToLong(model.SavedModelType)) model.ModelType = *type;
    }
}

}  // namespace bermwise::project
