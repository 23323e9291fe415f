// tests/shell/scripted_calculation.h - a calculation that plays back given outcomes, and small
// projects to run it on.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "project/project.h"
#include "shell/calculation.h"
#include "text/flag.h"

namespace bermwise::test {

/// One calculation's outcome: the engine's code and the final surface elevation.
struct Outcome {
    std::int16_t error = 0;
    double surface = 0;
};

/// What the calculation was given: the result-file path and the fill load it calculated.
struct Seen {
    std::string csvPath;
    float height = 0;
    std::int32_t kind = 0;
    bool unsynced = false;  // run by RunUnsynced
};

/// Plays back one Outcome per Run, in order; a Run beyond the script is a test failure (the
/// goal seeking calculated more often than it should have). Like the engine, every Run first
/// clears the shell's own failure mark.
class ScriptedCalculation final : public shell::Calculation {
public:
    ScriptedCalculation() = default;
    ScriptedCalculation(std::initializer_list<Outcome> script) : script_(script) {}

    /// The stage and load whose Height and Kind each Run records.
    void Watch(int stage, int load) {
        stage_ = stage;
        load_ = load;
    }

    void Run(const std::string& csvPath, project::ProjectData& project) noexcept override {
        if (beforeRun) beforeRun();
        Seen seen{csvPath, 0, 0};
        if (stage_ > 0) {
            const auto& fill = project.Process.Stages(stage_).Loads(load_);
            seen.height = fill.Height;
            seen.kind = fill.Kind;
        }
        runs.push_back(seen);
        if (runs.size() > script_.size()) {
            ADD_FAILURE() << "calculation " << runs.size() << " was not expected";
            error_ = 9999;
            return;
        }
        error_ = script_[runs.size() - 1].error;
        surface_ = script_[runs.size() - 1].surface;
    }
    void RunUnsynced(const std::string& csvPath, project::ProjectData& project) noexcept override {
        Run(csvPath, project);
        runs.back().unsynced = true;
    }
    std::int16_t EngineError() const noexcept override { return error_; }
    double SurfaceLevel() const noexcept override { return surface_; }
    void MarkShellFailure() noexcept override { error_ = shell::kShellFailure; }

    std::vector<Seen> runs;
    /// Called as each Run starts: what happens around the calculation meanwhile.
    std::function<void()> beforeRun;

private:
    std::vector<Outcome> script_;
    std::int16_t error_ = 0;
    double surface_ = 0;
    int stage_ = 0;
    int load_ = 0;
};

/// A load item as the goal seeking sees it.
struct Load {
    std::int32_t kind = 0;  ///< 0 fill, 1 removal, 2 water head
    bool byElevation = false;
    float height = 0;
};

/// A project with one soil layer whose top is topElevation, and one stage per list of loads.
inline project::ProjectData ProjectWithStages(
    float topElevation, std::initializer_list<std::initializer_list<Load>> stages) {
    project::ProjectData project;
    project.Layers.ModelCount = 1;
    project.Layers.Models.Resize(1);
    project.Layers.Models(1).TopElevation = topElevation;
    for (const auto& loads : stages) {
        project::StageRecord stage;
        for (const Load& load : loads) {
            project::LoadRecord record;
            record.Kind = load.kind;
            record.ByElevation = load.byElevation ? text::kTrue : text::kFalse;
            record.Height = load.height;
            stage.Loads.Append(record);
        }
        stage.LoadCount = stage.Loads.Count();
        project.Process.Stages.Append(stage);
    }
    project.Process.StageCount = project.Process.Stages.Count();
    return project;
}

/// A small project file: one clay layer from 10.0 down to 0.0, one stage whose load block is
/// loadBlock (for instance "[bank]\ngt=18\nh=2.0").
inline std::string ProjectText(const std::string& loadBlock) {
    return "KVP12# a test project\n"
           "[property]\ngw=9.8\n"
           "[layer]\nlower=0\n[model]\nlabel=clay\nupper=10\ndiv=10\ngt=16\nmdl=1\nmv=0.001\n"
           "cv=100\n"
           "[process]\n[stage]\nlabel=fill\ndays=100\ndivd=10\n" +
           loadBlock + "\n";
}

}  // namespace bermwise::test
