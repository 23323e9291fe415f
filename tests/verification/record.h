// tests/verification/record.h - the rows of the verification record: a check (expected,
// calculated, tolerance), a case with its inputs and the reasons for its tolerances, the
// perturbations of a case's input that must make one of its rows fail, and the notes on the
// behaviours kept on purpose although physics would answer otherwise.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace bermwise::verification {

/// One row of the record.
struct Check {
    std::string quantity;
    double expected = 0;
    double calculated = 0;
    double tolerance = 0;  ///< largest accepted |calculated - expected|
    [[nodiscard]] bool Pass() const {
        return std::isfinite(calculated) && std::fabs(calculated - expected) <= tolerance;
    }
};

/// One perturbation of a case's input and what it did to the case's rows.
struct Mutation {
    std::string parameter;     ///< what was changed, in the project's words
    std::string perturbation;  ///< by how much
    int rows = 0;              ///< rows of the case
    int failing = 0;           ///< rows that failed with the perturbed input
    [[nodiscard]] bool Caught() const { return failing > 0; }
};

/// One case: its name, why its tolerances are what they are, its inputs, its rows, the
/// perturbations it must notice, and its run time (the unperturbed calculations only).
struct Case {
    std::string name;
    std::string tolerances;
    std::vector<Check> checks;
    double seconds = 0;
    std::string inputs;  ///< the stated inputs and the project file read, for a rerun by hand
    std::vector<Mutation> mutations;
};

/// A behaviour kept so that the add-in's fill height agrees with the host's own calculation,
/// and its effect measured against the physical answer.
struct Note {
    std::string title;
    std::string why;
    std::string measured;  ///< Markdown: a sentence or a small table
};

/// Seconds spent in f().
inline double SecondsOf(const std::function<void()>& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// Runs build() and times it; build fills the case's rows.
inline Case Timed(std::string name, std::string tolerances,
                  const std::function<void(Case&)>& build) {
    Case c{std::move(name), std::move(tolerances), {}, 0, {}, {}};
    c.seconds = SecondsOf([&] { build(c); });
    return c;
}

/// A value as the record prints it, to six significant digits.
inline std::string Number(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

/// The table of every case's rows, each with its case's run time.
inline void WriteChecks(std::ostream& md, const std::vector<Case>& cases) {
    md << "| case | quantity | expected | calculated | tolerance | pass | time [s] |\n"
       << "|---|---|---|---|---|---|---|\n";
    for (const Case& c : cases) {
        for (const Check& k : c.checks) {
            char time[32];
            std::snprintf(time, sizeof time, "%.3f", c.seconds);
            md << "| " << c.name << " | " << k.quantity << " | " << Number(k.expected) << " | "
               << Number(k.calculated) << " | " << Number(k.tolerance) << " | "
               << (k.Pass() ? "yes" : "**no**") << " | " << time << " |\n";
        }
    }
}

/// The number of rows that fail.
inline int FailingRows(const std::vector<Check>& checks) {
    int failing = 0;
    for (const Check& k : checks) failing += k.Pass() ? 0 : 1;
    return failing;
}

}  // namespace bermwise::verification
