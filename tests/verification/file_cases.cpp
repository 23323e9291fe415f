// tests/verification/file_cases.cpp - reading the case projects, calculating them, and running
// a case with its perturbations.
#include "tests/verification/file_cases.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "engine/control/calculation.h"

namespace bermwise::verification {

// Runs verification cases whose inputs are project files. RunFileCase reads a case's files and has
// its rows computed, then repeats this on freshly read files for each perturbation and records how
// many rows fail. The row functions can use Calculate to run the engine and SettlementAt to read
// its history. The remaining functions build pairs of perturbations, and all of them go through
// TwoPercent.
std::string CasesFolder() { return BERMWISE_VERIFICATION_CASES; }

project::ProjectData ReadCase(const std::string& file) {
    project::ProjectData project;
    if (!project::ReadProject(CasesFolder() + "/" + file, project, false))
        throw std::runtime_error("cannot read the case project " + file);
    return project;
}

double EngineRun::SettlementAt(double t) const {
    const auto& times = history.Time;
    std::size_t best = times.size();
    // Starting past the end marks that nothing was found, so an empty history gives NaN. The
    // strict comparison below keeps the earlier step on a tie: with steps at days 1 and 2, day 1.5
    // reads day 1.
    double distance = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < times.size(); ++k) {
        if (std::fabs(times[k] - t) < distance) {
            distance = std::fabs(times[k] - t);
            best = k;
        }
    }
    return best < times.size() ? history.Settlement[best] : std::nan("");
}

EngineRun Calculate(project::ProjectData project, const std::string& folder) {
    EngineRun run;
    engine::CalculationOptions options;
    options.WriteResultFile = false;
    // The engine fills the history through this pointer, so run has to exist before the call. An
    // engine error comes back in run.error and does not throw; callers have to look at it.
    options.History = &run.history;
    // The definitions file is looked for beside the result file: only the self-weight
    // folder has one.
    const engine::CalculationOutcome outcome =
        engine::CalculateProject(folder + "/verification.csv", project, options);
    run.error = outcome.EngineError;
    run.surface = outcome.SurfaceLevel;
    return run;
}

Case RunFileCase(const FileCase& fileCase) {
    const auto readAll = [&] {
        std::vector<project::ProjectData> projects;
        for (const std::string& file : fileCase.files) projects.push_back(ReadCase(file));
        return projects;
    };
    Case c = Timed(fileCase.name, fileCase.tolerances, [&](Case& out) {
        std::vector<project::ProjectData> projects = readAll();
        out.checks = fileCase.rows(projects);
    });
    c.inputs = fileCase.inputs;
    for (const Perturbation& p : fileCase.perturbations) {
        // The files are read again because apply and rows may both change the projects. On shared
        // data +2 % followed by -2 % would leave a factor of 0.9996 instead of 0.98.
        std::vector<project::ProjectData> projects = readAll();
        p.apply(projects);
        const std::vector<Check> rows = fileCase.rows(projects);
        c.mutations.push_back(
            {p.parameter, p.perturbation, static_cast<int>(rows.size()), FailingRows(rows)});
    }
    return c;
}

std::vector<Perturbation> TwoPercent(
    const std::string& parameter,
    const std::function<void(std::vector<project::ProjectData>&, double)>& change) {
    std::vector<Perturbation> out;
    for (const double factor : {1.02, 0.98}) {
        out.push_back(
            {parameter, factor > 1 ? "+2 %" : "-2 %",
             [=](std::vector<project::ProjectData>& projects) { change(projects, factor); }});
    }
    return out;
}

namespace {

// The product is formed in double and rounded once to the float that the project stores.
void Scale(float& value, double factor) { value = static_cast<float>(value * factor); }

}  // namespace

std::vector<Perturbation> LayerFieldByTwoPercent(const std::string& parameter, int layer,
                                                 float project::ModelRecord::*field) {
    return TwoPercent(parameter, [=](std::vector<project::ProjectData>& projects, double f) {
        // Every project of the case is changed, so each of them needs a layer with this number.
        for (project::ProjectData& p : projects) Scale(p.Layers.Models(layer).*field, f);
    });
}

std::vector<Perturbation> FillLoadByTwoPercent() {
    return TwoPercent("fill unit weight gt (the load)",
                      [](std::vector<project::ProjectData>& projects, double f) {
                          for (project::ProjectData& p : projects) {
                              for (int s = 1; s <= p.Process.StageCount; ++s) {
                                  project::StageRecord& stage = p.Process.Stages(s);
                                  for (int l = 1; l <= stage.LoadCount; ++l) {
                                      project::LoadRecord& load = stage.Loads(l);
                                      // Loads of any other kind keep their unit weight. Stages and
                                      // loads are numbered from 1, hence the inclusive bounds.
                                      if (load.Kind == 0 || load.Kind == 1)
                                          Scale(load.UnitWeight, f);
                                  }
                              }
                          }
                      });
}

}  // namespace bermwise::verification
