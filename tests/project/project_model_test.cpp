// tests/project/project_model_test.cpp - the defaults of a new project, the model types put
// back after a self-weight run, and what the file's kind numbers answer.
#include <gtest/gtest.h>

#include "project/kinds.h"
#include "project/project.h"
#include "tests/support/fakes.h"

namespace bermwise::project {
namespace {

// The project is dirtied in its layers, results and text first, so a field the reset passes over
// shows in the comparison. The fake platform comes before it because the default description is
// the current time, here a fixed one.
TEST(ResetProject, ReplacesEverythingWithTheDefaults) {
    test::FakePlatform os;
    os.clock.now = "2031/12/01 23:59:58";
    ProjectData project;
    project.Layers.ModelCount = 2;
    project.Layers.Models.Resize(2);
    project.Results.Divisions.Count = 5;
    project.Property.StressFile = "old.txt";
    ResetProject(project);

    // A plain ProjectData differs from a new project only in the fields set below; the rest, such
    // as the model count of 2 set above, has to return to its initial value.
    ProjectData expected;
    expected.Property.Description = "2031/12/01 23:59:58";
    expected.Property.WaterUnitWeight = 9.8F;
    expected.Property.FloatIterations = 5;
    expected.Property.FloatTolerance = 0.001F;
    expected.Property.FloatFactor = 1.0F;
    expected.Property.SolverMethod = 1;
    expected.Layers.TopDrainage = 1;
    expected.Layers.BottomDrainage = 1;
    // The count and the list are stored apart and must agree: one stage counted, one record
    // appended.
    expected.Process.StageCount = 1;
    StageRecord stage;
    stage.ResultFlag = 1;
    expected.Process.Stages.Append(stage);
    EXPECT_EQ(project, expected);
}

struct RestoreCase {
    double saved;
    std::int32_t type;
    friend void PrintTo(const RestoreCase& c, std::ostream* os) { *os << c.saved; }
};

class RestoreModelTypesTest : public ::testing::TestWithParam<RestoreCase> {};

// Two equal layers show that the restoring goes on to the last one and does not stop at the first.
TEST_P(RestoreModelTypesTest, RoundsTheSavedTypeHalvesToEven) {
    ProjectData project;
    ModelRecord model;
    // No case expects 9, so a record that was not touched fails.
    model.ModelType = 9;
    model.SavedModelType = GetParam().saved;
    project.Layers.Models.Append(model);
    project.Layers.Models.Append(model);
    project.Layers.ModelCount = 2;
    RestoreModelTypes(project);
    EXPECT_EQ(project.Layers.Models(1).ModelType, GetParam().type);
    EXPECT_EQ(project.Layers.Models(2).ModelType, GetParam().type);
}

// Ties go to the even neighbour: 2.5 gives 2, where rounding half up would give 3, and 3.5 gives
// 4.
INSTANTIATE_TEST_SUITE_P(Halves, RestoreModelTypesTest,
                         ::testing::Values(RestoreCase{2.5, 2}, RestoreCase{3.5, 4},
                                           RestoreCase{0.5, 0}, RestoreCase{1.5, 2},
                                           RestoreCase{2.4999, 2}, RestoreCase{4.6, 5},
                                           RestoreCase{-0.5, 0}, RestoreCase{5, 5}));

TEST(RestoreModelTypes, ProjectWithoutLayersIsLeftAlone) {
    test::FakePlatform os;
    ProjectData project;
    ResetProject(project);
    const ProjectData before = project;
    RestoreModelTypes(project);
    EXPECT_EQ(project, before);
}

// A stored number of a load item or a layer's model: whether it moves fill (the fill and
// removal items, never a water head) and whether it names the drainage layer.
struct KindNumberCase {
    std::int32_t number;
    bool movesFill;
    bool drainageLayer;
};

// Number 1 moves fill without naming the drainage layer, so neither answer can stand in for the
// other.
TEST(KindNumbers, FillItemsAndTheDrainageLayer) {
    const KindNumberCase cases[] = {
        {-1, false, false}, {0, true, true}, {1, true, false}, {2, false, false}, {3, false, false},
    };
    for (const KindNumberCase& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(MovesFill(c.number), c.movesFill);
        EXPECT_EQ(IsDrainageLayer(c.number), c.drainageLayer);
    }
}

}  // namespace
}  // namespace bermwise::project
