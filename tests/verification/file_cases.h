// tests/verification/file_cases.h - the cases the verification record reads from project files
// (tests/verification/cases), so that the reader's values and units are verified with the
// engine, and the perturbations of their inputs that must make a row fail.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/step_history.h"
#include "project/project.h"
#include "tests/verification/record.h"

namespace bermwise::verification {

/// The folder of the case projects.
std::string CasesFolder();

/// A project of the cases folder as the reader reads it; throws when it cannot.
project::ProjectData ReadCase(const std::string& file);

/// One calculation: its error code, its surface at the end and every time step.
struct EngineRun {
    int error = 0;
    double surface = 0;
    engine::StepHistory history;
    /// The settlement of the step that ends nearest to time t [days].
    [[nodiscard]] double SettlementAt(double t) const;
};

/// Calculates the project (no result file is written) as if its results went to `folder`,
/// where the engine looks for a definitions file.
EngineRun Calculate(project::ProjectData project, const std::string& folder = CasesFolder());

/// A change of a case's input, made to the projects after they are read.
struct Perturbation {
    std::string parameter;
    std::string perturbation;
    std::function<void(std::vector<project::ProjectData>&)> apply;
};

/// A case read from project files: rows computes the case's rows from the projects read (the
/// expected values come from the stated inputs, never from the projects, so that a changed
/// input shows). Each perturbation reads the files again, changes them and counts the rows that
/// then fail.
struct FileCase {
    std::string name;
    std::string tolerances;
    std::string inputs;
    std::vector<std::string> files;
    std::function<std::vector<Check>(std::vector<project::ProjectData>&)> rows;
    std::vector<Perturbation> perturbations;
};

Case RunFileCase(const FileCase& fileCase);

/// The perturbations +2 % and -2 % of one parameter: change(projects, factor) scales it.
std::vector<Perturbation> TwoPercent(
    const std::string& parameter,
    const std::function<void(std::vector<project::ProjectData>&, double)>& change);

/// Perturbations scaling one float field of one layer of every project by 1 + 2 % and 1 - 2 %.
std::vector<Perturbation> LayerFieldByTwoPercent(const std::string& parameter, int layer,
                                                 float project::ModelRecord::*field);

/// The same for the unit weight of every fill load (the load).
std::vector<Perturbation> FillLoadByTwoPercent();

/// The cases of the record read from project files, in the record's order; notes receives the
/// kept behaviours they measure.
std::vector<Case> FileCases(std::vector<Note>& notes);

/// The goal seek end to end, from project files through the add-in's run of one entry.
std::vector<Case> SeekCases();

/// The kept behaviour of the first step's settlement, measured on the goal seek's project.
Note FirstStepNote();

}  // namespace bermwise::verification
