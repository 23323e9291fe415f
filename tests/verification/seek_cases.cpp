// tests/verification/seek_cases.cpp - the goal seek end to end: a project file is written,
// sought by the add-in's run of one entry on the engine, written back, read again and
// calculated again; and a target that no fill height reaches.
#include <cmath>
#include <string>
#include <vector>

#include "engine/models/file_lines.h"
#include "shell/calculation.h"
#include "shell/entry_run.h"
#include "shell/fill_load.h"
#include "shell/messages.h"
#include "tests/support/temp_dir.h"
#include "tests/verification/file_cases.h"

namespace bermwise::verification {

namespace {

// goal_seek.kvp: 10 m of clay, mv 0.001, drained top and bottom, a fill at 20 kN/m³ placed in
// the second step and left for 200 days (Tv 8, U = 1 to 1e-30): each metre of fill settles
// mv H gamma = 0.2 m, so the surface ends at 0.8 h and the target 2.0 needs h = 2.5 m.
constexpr double kSeekTarget = 2.0;
// Serves twice: narrowed to float as the seek's allowed error in RunSeek, and as the tolerance of
// both surface rows. The height row's 0.0013 m is written out by hand and has to follow a change
// here, being 0.001 / 0.8 = 0.00125 rounded up.
constexpr double kSeekAllowed = 0.001;
constexpr double kSettlingPerMetre = 1e-3 * 10 * 20;
// The first calculation's height is 1 m; the first correction alone would leave the surface
// 0.2 m short of every later one.

struct Seek {
    shell::EntryOutcome outcome;
    // The level the calculation object holds when the run returns, taken before the file is read
    // again, so it can differ from `again` if the written height differs from the one last
    // calculated.
    double surface = 0;
    double height = 0;    ///< the fill height written back [m]
    double again = 0;     ///< the surface of the written project calculated again [m]
    // Starts at -1 so that a project that cannot be read back fails the error code row, which
    // expects exactly 0.
    int againError = -1;  ///< its error code
};

/// Writes project into a folder of its own, seeks target with method and reads back what the
/// run wrote.
Seek RunSeek(const project::ProjectData& project, float target, shell::SeekMethod method) {
    // Declared first, so it is destroyed last and outlives everything below that uses the path.
    test::TempDir dir;
    const std::string path = dir.File("seek.kvp");
    project::WriteProject(path, project, engine::ModelFileLines);
    shell::EngineCalculation calculation;
    shell::SeekSettings settings;
    settings.allowedError = static_cast<float>(kSeekAllowed);
    // The unreachable case expects exactly this many calculations from the full correction; its
    // row in GoalSeekCase states 20 as a literal and must change with it.
    settings.maxIterations = 20;
    settings.method = method;
    // The checks take nothing from this copy: the height comes from the file read below, so a
    // height changed in memory and not written back would be caught.
    project::ProjectData held;
    Seek seek;
    seek.outcome = shell::RunEntry({path, target}, settings, calculation, held);
    seek.surface = calculation.SurfaceLevel();
    project::ProjectData written;
    // When the read fails, height and again stay 0 and againError stays -1, so the rows of the
    // reachable target fail (0 against 2.5 m and 2.0 m, -1 against 0) instead of being left out.
    if (project::ReadProject(path, written, false)) {
        const shell::FillLoadRef fill = shell::FindFillLoad(written);
        if (fill.Found()) {
            const project::LoadRecord& load = written.Process.Stages(fill.stage).Loads(fill.load);
            // A load of kind 1 carries its height with the opposite sign, so a stored -2.5 is
            // reported as 2.5 and can be compared with the closed form.
            seek.height = load.Kind == 1 ? -load.Height : load.Height;
        }
        // A fresh calculation from the data read back, sharing nothing with the calculation object
        // the seek used; it shows that the file alone reproduces the surface.
        const EngineRun run = Calculate(written);
        seek.again = run.surface;
        seek.againError = run.error;
    }
    return seek;
}

// Lets a yes or no stand in a row of numbers: 1 and 0 are exact in a double, so the rows can use a
// tolerance of 0.
double Flag(bool b) { return b ? 1 : 0; }

FileCase GoalSeekCase() {
    FileCase c;
    c.name = "The goal seek end to end";
    c.tolerances =
        "The final surface within the allowed error 0.001 m of the target, as the seek "
        "tests it and again after the project written back is read and calculated anew. The "
        "fill height within 0.0013 m of (target - top) / (1 - mv H gamma) = 2.5 m: the "
        "allowed error over the surface's rise per metre of fill (0.8) is 0.00125 m, and the "
        "consolidation is complete to 1e-30 at Tv 8. mv or the fill's unit weight off by 2 % "
        "moves that height by 0.013 m. The unreachable target: every metre of fill settles a "
        "metre (mv H gamma = 1), so the surface stays at the ground whatever the height; the "
        "safeguarded secant must say so, and the full correction must stop at its "
        "calculation limit without converging.";
    c.inputs =
        "`goal_seek.kvp`: 10 m of clay (model 1) mv 0.001 m²/kN, cv 1 m²/day, 40 elements, "
        "drained top and bottom, ground at 0; a first step of 0.0001 day without load, then a "
        "fill at 20 kN/m³ of first height 1 m placed in one step of 0.1 day, then 400 steps "
        "to 200.1 days. Target 2.0 m, allowed error 0.001 m, at most 20 calculations, with "
        "the full correction and with the safeguarded secant. `goal_unreachable.kvp`: the "
        "same with mv 0.005 (mv H gamma = 1), target 2.0 m. Each project is written into a "
        "folder of its own by the project writer, sought by the add-in's run of one entry on "
        "the engine, and read back.";
    // The order fixes the indices in the rows and in the perturbation below: projects[0] is the
    // reachable target, projects[1] the unreachable one.
    c.files = {"goal_seek.kvp", "goal_unreachable.kvp"};
    c.rows = [](std::vector<project::ProjectData>& projects) {
        std::vector<Check> rows;
        const float target = static_cast<float>(kSeekTarget);
        // Worked from the nominal constants, not from the project passed in, so a changed project
        // is still held to 2.5 m. With mv up by 2 % the seek should find 2 / (1 - 0.204) = 2.5126
        // m, ten times the 0.0013 m tolerance away.
        const double height = kSeekTarget / (1 - kSettlingPerMetre);
        for (const auto method : {shell::SeekMethod::Fixed, shell::SeekMethod::Secant}) {
            const std::string prefix =
                method == shell::SeekMethod::Fixed ? "full correction: " : "safeguarded secant: ";
            // RunSeek takes the project by const reference and seeks on a written file, so the
            // second method starts from the same first height as the first one, not from its
            // result.
            const Seek seek = RunSeek(projects[0], target, method);
            rows.push_back({prefix + "converged (1 yes)", 1,
                            Flag(seek.outcome.status == shell::EntryStatus::Converged), 0});
            rows.push_back({prefix + "final surface [m]", kSeekTarget, seek.surface, kSeekAllowed});
            rows.push_back({prefix + "fill height written back [m]", height, seek.height, 0.0013});
            rows.push_back({prefix + "written project calculated again: error code", 0,
                            static_cast<double>(seek.againError), 0});
            rows.push_back({prefix + "written project calculated again: final surface [m]",
                            kSeekTarget, seek.again, kSeekAllowed});
        }
        const Seek secant = RunSeek(projects[1], target, shell::SeekMethod::Secant);
        // Both the status and the message are tested, because NotConverged is also the status
        // expected below of a run that merely uses up its calculations.
        rows.push_back({"unreachable target, safeguarded secant: refused (1 yes)", 1,
                        Flag(secant.outcome.status == shell::EntryStatus::NotConverged &&
                             secant.outcome.message == shell::kTargetUnreachable),
                        0});
        const Seek fixed = RunSeek(projects[1], target, shell::SeekMethod::Fixed);
        // Any other status gives -1, so a seek that converged on its twentieth calculation could
        // not pass for one that stopped at the limit.
        rows.push_back({"unreachable target, full correction: calculations without converging", 20,
                        fixed.outcome.status == shell::EntryStatus::NotConverged
                            ? static_cast<double>(fixed.outcome.calculations)
                            : -1.0,
                        0});
        return rows;
    };
    // Only the reachable project: the unreachable one stays unreachable within 2 %.
    for (auto& p : TwoPercent("mv of goal_seek.kvp",
                              [](std::vector<project::ProjectData>&projects, double f) {
                                  // A reference into the project, so the change is made in place;
                                  // the product is formed in double and rounded once to the 32-bit
                                  // field.
                                  float& mv = projects[0].Layers.Models(1).Mv;
                                  mv = static_cast<float>(mv * f);
                              }))
        c.perturbations.push_back(std::move(p));
    for (auto& p : FillLoadByTwoPercent()) c.perturbations.push_back(std::move(p));
    return c;
}

}  // namespace

std::vector<Case> SeekCases() { return {RunFileCase(GoalSeekCase())}; }

Note FirstStepNote() {
    const float target = static_cast<float>(kSeekTarget);
    std::string table =
        "| project | fill height found [m] | settlement of step 1 [m] | final settlement [m] "
        "| surface, engine [m] | ground + fill - settlement [m] |\n|---|---|---|---|---|---|\n";
    for (const char* file : {"goal_seek.kvp", "goal_seek_first_step.kvp"}) {
        // RunSeek returns the surface and the height but no settlement history, so the height it
        // finds is put into a second copy of the project below and calculated once more for the
        // settlements of the first and last steps.
        const Seek seek = RunSeek(ReadCase(file), target, shell::SeekMethod::Secant);
        project::ProjectData p = ReadCase(file);
        const shell::FillLoadRef fill = shell::FindFillLoad(p);
        p.Process.Stages(fill.stage).Loads(fill.load).Height = static_cast<float>(seek.height);
        const EngineRun run = Calculate(p);
        const double first = run.history.Settlement.front();
        const double last = run.history.Settlement.back();
        char row[256];
        // The ground is at 0, so the last column is simply the fill less the final settlement. The
        // column before it, the engine's surface, should exceed it by the first step's settlement,
        // which can be checked across each row.
        std::snprintf(row, sizeof row, "| `%s` | %.4f | %.4f | %.4f | %.4f | %.4f |\n", file,
                      seek.height, first, last, run.surface, seek.height - last);
        table += row;
    }
    return {"The first step's settlement does not lower the surface",
            "The surface falls by each step's settlement from the second step on; what the "
            "column settles in the first step is left out of the surface, which therefore "
            "ends that much higher than the ground plus the fill less the settlement. Kept: "
            "the fill height the add-in finds is the one the host's calculation would find. "
            "Only a project that loads in its first step is touched; one that starts with a "
            "step without load (or with a short one) is not.",
            "The goal seek's project (target 2.0 m, the safeguarded secant) as it is, with a "
            "first step of 0.0001 day without load, and with its fill placed in the first "
            "step (`goal_seek_first_step.kvp`, 0.1 day): the seek finds a fill lower by about "
            "the first step's settlement over the rise per metre (0.8).\n\n" +
                table};
}

}  // namespace bermwise::verification
