// tests/shell/seek_methods_test.cpp - both goal-seeking methods on the real engine, over small
// projects whose response to the fill is known: how many calculations each needs, where each
// ends, and that the secant method never needs more than the full correction.
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "project/project.h"
#include "shell/calculation.h"
#include "shell/entry_run.h"
#include "shell/messages.h"
#include "tests/support/real_platform.h"
#include "tests/support/temp_dir.h"

namespace bermwise::shell {
namespace {

// One clay layer of 10 m over a drained base, consolidated long before the last day. Under a
// fill of unit weight 18 a model 1 layer settles 162 mv per metre of fill, so the surface rises
// by s = 1 - 162 mv per metre (measured; linear in the height, removals alike).
std::string Site(const std::string& model, const std::string& load, int days = 100) {
    return "KVP12#\n[property]\ngw=9.8\n[layer]\nlower=0\n[model]\nlabel=clay\nupper=10\n"
           "div=10\ngt=16\n" +
           model + "\n[process]\n[stage]\nlabel=fill\ndays=" + std::to_string(days) +
           "\ndivd=10\n" + load + "\n";
}

std::string Linear(const char* mv) { return std::string("mdl=1\ncv=100\nmv=") + mv; }

// What a case's target is to the seek.
enum class Reach {
    Reachable,
    Unreachable,  ///< no height reaches it
    Tension,      ///< only heights that leave soil in tension would reach it
};

struct SeekCase {
    const char* name;
    std::string project;
    float target;  ///< [m]
    Reach reach;
};

// Each starts about 2 m from its target unless said otherwise.
const SeekCase kCases[] = {
    {"s 0.2", Site(Linear("0.0049383"), "[bank]\ngt=18\nh=2.0"), 12.4F, Reach::Reachable},
    {"s 0.5", Site(Linear("0.0030864"), "[bank]\ngt=18\nh=2.0"), 13.0F, Reach::Reachable},
    {"s 0.7", Site(Linear("0.0018519"), "[bank]\ngt=18\nh=2.0"), 13.4F, Reach::Reachable},
    {"s 0.9", Site(Linear("0.00061728"), "[bank]\ngt=18\nh=2.0"), 13.8F, Reach::Reachable},
    // A removal of 1 m (surface 9.5) where 2 m of fill are needed. The removal leaves the top
    // element (8 kN/m2 at its middle) in tension: the seek steps back to no load and goes on.
    {"removal to fill", Site(Linear("0.0030864"), "[bkes]\ngt=18\nh=1.0"), 11.0F, Reach::Reachable},
    // The fill's top at 12.0 (surface 11.75; 0.88 m of surface per metre of crest).
    {"elevation fill", Site(Linear("0.0030864"), "[bank]\ngt=18\nh=+12.0"), 12.5F,
     Reach::Reachable},
    // 1 m of fill (surface 10.5) where a removal of 0.2 m is needed, which the top element
    // bears (3.6 of its 8 kN/m2).
    {"target just below the ground", Site(Linear("0.0030864"), "[bank]\ngt=18\nh=1.0"), 9.9F,
     Reach::Reachable},
    // 1 m of fill (surface 10.5) where a removal of 2 m would be needed: 36 kN/m2 taken off an
    // element that bears 8. No height is written back.
    {"target below the ground", Site(Linear("0.0030864"), "[bank]\ngt=18\nh=1.0"), 9.0F,
     Reach::Tension},
    // Every metre of fill settles one metre: the surface stays at 10.0 whatever the fill.
    {"surface stops moving", Site(Linear("0.0061728975"), "[bank]\ngt=18\nh=2.0"), 12.0F,
     Reach::Unreachable},
    // Cc model with creep (closed form): 0.47 m of surface per metre below the yield stress,
    // 0.8 to 0.9 above it; the start (2 m, surface 11.44) lies at the bend.
    {"creep",
     Site("mdl=3\ne0=2\ncc=0.6\ncs=0.06\ncvc=100\npci=1\npc=20\nsai=1\nalp=0.01\nv0=0.001",
          "[bank]\ngt=18\nh=2.0", 1000),
     13.0F, Reach::Reachable},
};

constexpr float kAllowedErrors[] = {0.01F, 0.001F, 0.0001F};
constexpr std::int16_t kLimit = 100;  // the fixed method needs 46 at s 0.2 and 0.0001

struct Seek {
    EntryOutcome outcome;
    double surface = 0;  ///< of the last calculation
    float height = 0;    ///< the fill height the run left in its project
    std::int32_t kind = 0;
    float written = 0;  ///< the fill height in the file written back (five decimals at most)
    std::int32_t writtenKind = 0;
};

Seek RunSeek(const SeekCase& c, float allowed, SeekMethod method) {
    test::TempDir dir;
    test::RealPlatform os;
    const std::string path = dir.File("site.kvp");
    test::WriteBytes(path, c.project);
    EngineCalculation calculation;
    SeekSettings settings;
    settings.allowedError = allowed;
    settings.maxIterations = kLimit;
    settings.method = method;
    project::ProjectData project;
    Seek seek;
    seek.outcome = RunEntry({path, c.target}, settings, calculation, project);
    seek.surface = calculation.SurfaceLevel();
    if (seek.outcome.status != EntryStatus::Failed) {
        EXPECT_EQ(seek.outcome.surface, seek.surface);
    }
    if (seek.outcome.fill.Found()) {
        seek.height = project.Process.Stages(1).Loads(1).Height;
        seek.kind = project.Process.Stages(1).Loads(1).Kind;
    }
    project::ProjectData written;
    if (project::ReadProject(path, written, false)) {
        seek.written = written.Process.Stages(1).Loads(1).Height;
        seek.writtenKind = written.Process.Stages(1).Loads(1).Kind;
    }
    return seek;
}

// The calculations as the README's table shows them: "12", or "100 (not converged)", or
// "3 (no reachable height)", or "5 (soil in tension)"; a calculation that left soil in tension
// and was stepped back from is counted.
std::string Count(const EntryOutcome& outcome) {
    std::string text = std::to_string(outcome.calculations);
    if (outcome.status == EntryStatus::Failed && outcome.tension > 0) text += " (soil in tension)";
    if (outcome.status == EntryStatus::NotConverged) {
        text +=
            outcome.message == kTargetUnreachable ? " (no reachable height)" : " (not converged)";
    }
    return text;
}

TEST(SeekMethods, SecantNeverNeedsMoreCalculationsThanTheFullCorrection) {
    std::ostringstream table;
    table << "| case | allowed | fixed | secant |\n|---|---|---|---|\n";
    for (const SeekCase& c : kCases) {
        for (const float allowed : kAllowedErrors) {
            SCOPED_TRACE(std::string(c.name) + ", allowed " + std::to_string(allowed));
            const Seek fixed = RunSeek(c, allowed, SeekMethod::Fixed);
            const Seek secant = RunSeek(c, allowed, SeekMethod::Secant);
            table << "| " << c.name << " | " << allowed << " | " << Count(fixed.outcome) << " | "
                  << Count(secant.outcome) << " |\n";

            EXPECT_LE(secant.outcome.calculations, fixed.outcome.calculations);
            // Every calculation is in the history but those that left soil in tension.
            for (const Seek* seek : {&fixed, &secant}) {
                EXPECT_EQ(
                    seek->outcome.history.size() + static_cast<std::size_t>(seek->outcome.tension),
                    static_cast<std::size_t>(seek->outcome.calculations));
            }
            if (c.reach == Reach::Tension) {
                for (const Seek* seek : {&fixed, &secant}) {
                    EXPECT_EQ(seek->outcome.status, EntryStatus::Failed);
                    EXPECT_EQ(seek->outcome.message, "有効応力が負になりました。");
                    EXPECT_GT(seek->outcome.tension, 0);
                    EXPECT_FALSE(seek->outcome.written);
                    EXPECT_EQ(seek->written, 1.0F);  // the file keeps its fill of 1 m
                }
            } else if (c.reach == Reach::Reachable) {
                ASSERT_EQ(fixed.outcome.status, EntryStatus::Converged);
                ASSERT_EQ(secant.outcome.status, EntryStatus::Converged) << secant.outcome.message;
                EXPECT_EQ(secant.outcome.message, "");
                // The convergence test is the same for both: the difference as a float.
                EXPECT_LE(static_cast<float>(std::fabs(secant.surface - c.target)), allowed);
                // The project holds the height whose calculation met the target, in the load's
                // own form (a removal stored as a positive thickness of kind 1), and so does the
                // file, to the five decimals a project file keeps.
                const SeekPoint& met = secant.outcome.history.back();
                EXPECT_EQ(secant.height, static_cast<float>(std::fabs(met.height)));
                EXPECT_EQ(secant.kind, met.height < 0 ? 1 : 0);
                EXPECT_NEAR(secant.written, secant.height, 5e-6);
                EXPECT_EQ(secant.writtenKind, secant.kind);
            } else {
                EXPECT_EQ(fixed.outcome.status, EntryStatus::NotConverged);
                EXPECT_EQ(fixed.outcome.calculations, kLimit);
                EXPECT_EQ(fixed.outcome.message, "");
                EXPECT_EQ(secant.outcome.status, EntryStatus::NotConverged);
                EXPECT_EQ(secant.outcome.message, kTargetUnreachable);
                EXPECT_LE(secant.outcome.calculations, 3);
                // Written back with the height that came closest, which is one it calculated.
                const auto& history = secant.outcome.history;
                const SeekPoint& best = history[BestPoint(history, c.target)];
                EXPECT_EQ(secant.height, static_cast<float>(best.height));
                EXPECT_NEAR(secant.written, secant.height, 5e-6);
            }
        }
    }
    std::cout << table.str();
}

TEST(SeekMethods, SecantNeedsAtMostFourWhereTheFullCorrectionNeedsTwelve) {
    // s = 0.5, the start 2 m below the target, 0.001 allowed: the difference halves with every
    // full correction, 2 x 0.5^11 < 0.001.
    const SeekCase& c = kCases[1];
    const Seek fixed = RunSeek(c, 0.001F, SeekMethod::Fixed);
    const Seek secant = RunSeek(c, 0.001F, SeekMethod::Secant);
    ASSERT_EQ(fixed.outcome.status, EntryStatus::Converged);
    ASSERT_EQ(secant.outcome.status, EntryStatus::Converged);
    EXPECT_EQ(fixed.outcome.calculations, 12);
    EXPECT_LE(secant.outcome.calculations, 4);
    ASSERT_GE(secant.outcome.history.size(), 2U);
    // 2 m off to begin with, and the first correction is the same for both.
    EXPECT_NEAR(secant.outcome.history[0].surface - c.target, -2.0, 0.01);
    EXPECT_EQ(secant.outcome.history[1], fixed.outcome.history[1]);
    // Both arrive at the same fill height, within what the allowed error leaves open.
    EXPECT_NEAR(secant.written, fixed.written, 2 * 0.001 / 0.5);
}

TEST(SeekMethods, FixedMethodHistoryFollowsTheFullCorrection) {
    // Every height after the first is the previous one shifted by target - surface, as a float:
    // the history records what the fixed method calculated.
    const SeekCase& c = kCases[2];
    const Seek fixed = RunSeek(c, 0.001F, SeekMethod::Fixed);
    const auto& history = fixed.outcome.history;
    ASSERT_EQ(history.size(), static_cast<std::size_t>(fixed.outcome.calculations));
    ASSERT_GE(history.size(), 3U);
    for (std::size_t k = 1; k < history.size(); ++k) {
        SCOPED_TRACE(k);
        const double expected = history[k - 1].height + (c.target - history[k - 1].surface);
        EXPECT_EQ(history[k].height, static_cast<float>(expected));
    }
}

}  // namespace
}  // namespace bermwise::shell
