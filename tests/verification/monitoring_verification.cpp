// tests/verification/monitoring_verification.cpp - the verification record of the methods that
// read settlement plates: Asaoka's method and the hyperbolic method on a Terzaghi curve the
// engine made, the hyperbolic method's factor derived again from Terzaghi's series, and the
// back-analysis recovering factors set in advance, from exact readings and from readings with a
// few millimetres of noise. Writes verification-monitoring.md; with --into FILE it also puts the
// same section at the end of FILE between its markers (replacing an older one). Exit status 0
// when every row passes, 1 otherwise.
//
//   monitoring_verification [--out FOLDER] [--into FILE]
#include <cmath>
#include <cstdio>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/control/calculation.h"
#include "monitoring/back_analysis.h"
#include "monitoring/observe.h"
#include "platform/platform.h"
#include "project/project.h"
#include "tests/engine/project_builder.h"
#include "tests/engine/textbook_cases.h"
#include "tests/support/fakes.h"
#include "tests/support/real_platform.h"
#include "tests/verification/record.h"

namespace bermwise::verification {
namespace {

using namespace engine::testing;

// Makes settlement readings with the engine and checks what the monitoring methods recover from
// them. Each case function returns a Case whose rows pair an expected value with a calculated one
// and a tolerance; main runs the cases, reports the failing rows, and has Section turn them all
// into text. The Terzaghi cases share one calculated curve, while the back-analysis cases
// calculate a site with the factors of kTruth and then fit the unscaled site to those readings.
// Calculations run under a fake platform, which has to be gone before the real one writes the
// record.
constexpr char kBegin[] = "<!-- settlement-plate methods: begin -->";
constexpr char kEnd[] = "<!-- settlement-plate methods: end -->";
// No result file is written to this path. It gives the engine and the fit the folder in which to
// look for a definitions file.
constexpr char kCsv[] = "/w/plates.csv";

engine::StepHistory Calculate(project::ProjectData p) {
    engine::StepHistory history;
    engine::CalculationOptions options;
    options.WriteResultFile = false;
    options.History = &history;
    // On an engine error any steps already recorded are thrown away, so an empty history is the
    // one sign of failure that a caller has to test.
    if (engine::CalculateProject(kCsv, p, options).EngineError != 0) history = {};
    return history;
}

// ---- Asaoka and the hyperbola on Terzaghi's layer ---------------------------------------------

// The Terzaghi layer of the engine's own record (10 m of constant-mv clay, mv 0.001, cv 1,
// drained at the top only, 10 kN/m² placed at once) in 40 elements, 2000 steps per unit Tv,
// up to Tv 1.2. Its final settlement is mv H q = 0.1 m.
constexpr double kTerzaghiFinal = kTerzaghiMv * kTerzaghiThickness * kTerzaghiLoad;

project::ProjectData TerzaghiLayer() {
    project::ProjectData p = NewProject();
    p.Layers.WaterLevel = 10;
    p.Layers.BottomDrainage = 0;
    AddLayer(p,
             Model1Layer(10, 40, static_cast<float>(kTerzaghiMv), static_cast<float>(kTerzaghiCv)));
    // Tv is cv t / H², so a step of 10 x 10 / 1 / 2000 = 0.05 days is 1/2000 of a unit of Tv. The
    // load step and the 2399 that follow it make 120 days, which is Tv 1.2.
    const double dt = kTerzaghiThickness * kTerzaghiThickness / kTerzaghiCv / 2000;
    AddStage(p, static_cast<float>(dt), 1, 0, {FillLoad(1, static_cast<float>(kTerzaghiLoad))});
    AddStage(p, static_cast<float>(dt * 2399), 2399, 1);
    return p;
}

// Readings of the calculation every `spacing` days while U lies in [low, high].
std::vector<monitoring::Reading> ReadingsBetween(const engine::StepHistory& h, double final,
                                                 double low, double high, double spacing) {
    std::vector<monitoring::Reading> readings;
    // The history needs at least one step, since its last time bounds the loop, and the spacing
    // has to be positive for the loop to end.
    for (double t = spacing; t <= h.Time.back(); t += spacing) {
        const double s = monitoring::SettlementAtDay(h, t);
        // Both ends of the window count. With a final settlement of 0.1 m, U 56 % to 93 % keeps
        // settlements from 0.056 to 0.093 m. The readings are numbered from 2, which leaves 1 for
        // the reading that HyperbolicCase puts in front.
        if (s >= low * final && s <= high * final)
            readings.push_back({t, s, static_cast<int>(readings.size()) + 2});
    }
    return readings;
}

Case AsaokaCase(const engine::StepHistory& h) {
    return Timed(
        "Asaoka on the engine's Terzaghi curve, U 56 % to 93 %",
        "Final settlement within 0.5 % and cv within 1 %. From U 56 % on, the second term of "
        "Terzaghi's series is below 0.2 % of the first, so the curve is one exponential, which "
        "Asaoka's line fits exactly; what remains is the engine's own lag (implicit steps, "
        "1e-4 of U here) and the linear resampling between readings 4 days apart.",
        [&](Case& c) {
            // Four days are Tv 0.04, so on a single exponential the settlement still to come
            // shrinks by exp(-π²/4 x 0.04) = 0.906 from one reading to the next. That constant
            // ratio is what carries cv.
            const std::vector<monitoring::Reading> readings =
                ReadingsBetween(h, kTerzaghiFinal, 0.56, 0.93, 4);
            const project::ProjectData p = TerzaghiLayer();
            monitoring::ObserveOptions options;
            // The options hold only a pointer, so p has to stay alive until Observe has returned.
            options.project = &p;
            options.from = readings.front().day;
            const monitoring::Method asaoka[] = {monitoring::Method::Asaoka};
            // One method is asked for, so its report is the first. It is copied, because the list
            // that Observe returns is gone after this statement.
            const monitoring::MethodReport r = monitoring::Observe(readings, asaoka, options)[0];
            c.inputs = std::to_string(readings.size()) + " readings 4 days apart from day " +
                       std::to_string(static_cast<int>(readings.front().day)) + " to day " +
                       std::to_string(static_cast<int>(readings.back().day)) +
                       "; drainage length 10 m from the project";
            // A method without a fit puts NaN into its rows instead of stopping the case.
            const double final = r.asaoka ? r.asaoka->finalSettlement : std::nan("");
            const double cv = r.asaoka ? r.asaoka->ConsolidationCoefficient(10) : std::nan("");
            c.checks.push_back(
                {"final settlement [m]", kTerzaghiFinal, final, 0.005 * kTerzaghiFinal});
            c.checks.push_back({"cv [m²/day]", kTerzaghiCv, cv, 0.01 * kTerzaghiCv});
            // With a tolerance of 0, a single warning on this clean curve fails the case.
            c.checks.push_back({"warnings", 0, static_cast<double>(r.warnings.size()), 0});
        });
}

Case HyperbolicCase(const engine::StepHistory& h) {
    return Timed(
        "Hyperbolic method: its factor on a Terzaghi curve",
        "The factor is the slope of the line t / U against t at 2000 evenly spaced times "
        "between U 60 % and 90 % of Terzaghi's series: 0.8212 (so the line's final settlement "
        "is 1.218 times too large), held to its four digits. On the engine's curve, read from "
        "the load on, the plain line over-predicts by that much and the corrected one lands "
        "within 1 %.",
        [&](Case& c) {
            // Finds the Tv at which the series reaches u by halving the interval 0 to 5. It relies
            // on the degree rising with Tv: low stays below u and high at or above it. U 60 %
            // gives about 0.286 and U 90 % about 0.848.
            const auto reaching = [](double u) {
                double low = 0, high = 5;
                for (int i = 0; i < 200; ++i) {
                    const double mid = (low + high) / 2;
                    (TerzaghiDegree(mid) < u ? low : high) = mid;
                }
                return low;
            };
            const double from = reaching(0.6), to = reaching(0.9);
            std::vector<double> x, y;
            for (int i = 0; i < 2000; ++i) {
                // Dividing by 1999 puts the first and the last of the 2000 times exactly on the
                // two ends. The product is a double before the division, so nothing is lost to
                // integer arithmetic.
                const double tv = from + (to - from) * i / 1999;
                x.push_back(tv);
                // From 0.286 / 0.6 = 0.477 to 0.848 / 0.9 = 0.942 the line rises 0.465 over 0.562,
                // a slope of roughly 0.83 from the ends alone, close to the fitted 0.8212.
                y.push_back(tv / TerzaghiDegree(tv));
            }
            const std::optional<monitoring::Line> line = monitoring::FitLine(x, y);
            // The tolerance is half a unit in the fourth decimal, so the constant has to be right
            // in every digit it is given with.
            c.checks.push_back({"slope of t / U between U 60 % and 90 % (series)",
                                monitoring::kHyperbolicTerzaghiFactor,
                                line ? line->slope : std::nan(""), 5e-5});

            // The day of loading with no settlement goes in first as the origin of the hyperbola.
            // The window alone would start only at day 30, when U has already passed 60 %.
            std::vector<monitoring::Reading> readings{{0, 0, 1}};
            for (const monitoring::Reading& r : ReadingsBetween(h, kTerzaghiFinal, 0.6, 0.9, 2))
                readings.push_back(r);
            const monitoring::Method hyperbolic[] = {monitoring::Method::Hyperbolic};
            monitoring::ObserveOptions options;
            const std::optional<monitoring::HyperbolicFit> fit =
                monitoring::Observe(readings, hyperbolic, options)[0].hyperbolic;
            const double plain = fit ? fit->finalSettlement : std::nan("");
            // The plain result is compared as a ratio to the true 0.1 m. About 1.218 is expected,
            // so this row passes only if the known over-prediction really shows.
            c.checks.push_back({"plain final settlement / mv H q",
                                1 / monitoring::kHyperbolicTerzaghiFactor, plain / kTerzaghiFinal,
                                0.01 / monitoring::kHyperbolicTerzaghiFactor});
            // The factor scales only 1 / beta, the settlement that the hyperbola adds after its
            // start, and not s0, which has already been measured.
            c.checks.push_back(
                {"corrected final settlement [m]", kTerzaghiFinal,
                 fit ? fit->s0 + monitoring::kHyperbolicTerzaghiFactor / fit->beta : std::nan(""),
                 0.01 * kTerzaghiFinal});
            c.inputs = std::to_string(readings.size()) +
                       " readings: day 0 and every 2 days between U 60 % and 90 %";
        });
}

// ---- the back-analysis --------------------------------------------------------------------

// 10 m of clay (constant mv 0.001 m²/kN, cv 0.05 m²/day, drained at both faces) under 2 m of
// fill placed over 30 days, then 3000 days.
project::ProjectData ClaySite() {
    project::ProjectData p = NewProject();
    AddLayer(p, Model1Layer(10, 20, 0.001f, 0.05f));
    AddStage(p, 30, 30, 1, {FillLoad(2, 19)});
    AddStage(p, 3000, 600, 1);
    return p;
}

// The example project as it is shipped.
project::ProjectData ExampleSite() {
    project::ProjectData p;
    // main runs the cases under a fake platform whose files are in memory, so reading the shipped
    // project from disk needs a real one in scope. A project that cannot be read comes back empty.
    test::RealPlatform real;
    if (!project::ReadProject(BERMWISE_EXAMPLES "/embankment.kvp", p, false)) return {};
    return p;
}

// The order matters: fitted factors are compared with these by index, and NoiseCase takes entry 0
// as permeability and entry 1 as compressibility. The layer lists stay empty here because they
// depend on the site.
const std::vector<monitoring::FactorEstimate> kTruth = {
    {monitoring::FitParameter::Permeability, {}, 0.7},
    {monitoring::FitParameter::Compressibility, {}, 1.3}};

struct MadeReadings {
    std::vector<monitoring::Reading> readings;
    double degree = 0;  ///< U at the last reading, against the settlement after 30000 days more
};

// Readings every `spacing` days of the site calculated with the true factors on every layer
// that consolidates, up to U `degree`.
MadeReadings Consolidated(const project::ProjectData& site, double spacing, double degree) {
    std::vector<monitoring::FactorEstimate> truth = kTruth;
    for (monitoring::FactorEstimate& f : truth) {
        for (int b = 1; b <= site.Layers.Models.Count(); ++b)
            if (site.Layers.Models(b).ModelType != 0) f.layers.push_back(b);
    }
    project::ProjectData scaled = monitoring::ApplyFactors(site, truth);
    const engine::StepHistory h = Calculate(scaled);
    // The long stage is added only after the first calculation. The readings therefore come from
    // the site's own stages, and the second run serves only to find the settlement that counts as
    // U 100 %.
    AddStage(scaled, 30000, 300, 0);
    const engine::StepHistory longer = Calculate(scaled);
    MadeReadings made;
    // A failed calculation has no steps, and so no last settlement or last time to read below.
    if (h.Steps() == 0 || longer.Steps() == 0) return made;
    const double final = longer.Settlement.back();
    for (double t = spacing; t <= h.Time.back(); t += spacing) {
        const double s = monitoring::SettlementAtDay(h, t);
        made.readings.push_back({t, s, static_cast<int>(made.readings.size()) + 2});
        made.degree = s / final;
        // The test comes after the reading is stored, so the last reading is the first one at or
        // beyond the degree asked for. If the site's stages end sooner, made.degree stays below
        // it.
        if (made.degree >= degree) break;
    }
    return made;
}

void RecoveryRows(Case& c, const monitoring::FitResult& fit, double tolerance) {
    // The tolerance is relative to each factor: 2 % allows 0.014 on 0.7 and 0.026 on 1.3. A fit
    // that did not converge shows as NaN, whatever factors it stopped at.
    for (std::size_t i = 0; i < kTruth.size(); ++i) {
        c.checks.push_back(
            {std::string(monitoring::ParameterName(kTruth[i].parameter)) + " factor",
             kTruth[i].factor,
             fit.status == monitoring::FitStatus::Converged ? fit.factors[i].factor : std::nan(""),
             tolerance * kTruth[i].factor});
    }
}

Case RecoveryCase(const std::string& name, const project::ProjectData& site, double spacing) {
    return Timed(
        "Back-analysis of exact readings to U 50 %: " + name,
        "Each factor within 2 % of the one the readings were made with. The readings come from "
        "the engine itself, so only the 32-bit rounding of the scaled parameters and the "
        "solver's stopping rule stand between the fit and the factors.",
        [&](Case& c) {
            const MadeReadings made = Consolidated(site, spacing, 0.5);
            // The fit gets the unscaled site, so it has to find the factors from the readings
            // alone.
            const monitoring::FitResult fit =
                monitoring::FitToReadings(site, kCsv, made.readings, {});
            RecoveryRows(c, fit, 0.02);
            // Guards the premise of the case: readings that ended well before U 50 %, or far
            // beyond it, would test something else than the title says.
            c.checks.push_back({"U at the last reading", 0.5, made.degree, 0.05});
            c.inputs = std::to_string(made.readings.size()) + " readings " + Number(spacing) +
                       " days apart made with permeability 0.7 and compressibility 1.3 on every "
                       "consolidating layer, up to day " +
                       std::to_string(static_cast<int>(made.readings.back().day)) + "; " +
                       std::to_string(fit.calculations) + " calculations";
        });
}

Case NoiseCase(const project::ProjectData& site, double degree, const std::string& band,
               double logBand, double productBand) {
    constexpr int kSeeds = 40;
    constexpr double kNoise = 0.003;  // [m], one standard deviation
    // Rounding, not truncating, keeps the title right when the product falls just short of a whole
    // number, as 0.29 x 100 does.
    const std::string upTo = std::to_string(static_cast<int>(std::lround(degree * 100))) + " %";
    return Timed(
        "Back-analysis of weekly readings with 3 mm of noise to U " + upTo + ": clay layer",
        "The readings of the exact case with Gaussian noise of 3 mm added (40 draws, seeds 1 to "
        "40). " +
            band,
        [&](Case& c) {
            const MadeReadings made = Consolidated(site, 7, degree);
            // Early settlement follows mv sqrt(cv t), so the product 1.3 x sqrt(0.7) = 1.088 is
            // what such readings fix. Compressibility 1 with permeability 1.183 has the same
            // product and would settle nearly alike.
            const double truthProduct = kTruth[1].factor * std::sqrt(kTruth[0].factor);
            std::vector<double> worst(kTruth.size(), 0);
            std::vector<int> covered(kTruth.size(), 0);
            double worstProduct = 0;
            int converged = 0;
            for (int seed = 1; seed <= kSeeds; ++seed) {
                // Each draw has its own seed, so a failing one can be repeated alone. The
                // generator's sequence is fixed by the C++ standard but the normal distribution's
                // is not, so another standard library may draw other noise.
                std::mt19937 random(static_cast<unsigned>(seed));
                std::normal_distribution<double> noise(0, kNoise);
                // Noise goes onto a fresh copy; added to the exact readings it would pile up from
                // draw to draw.
                std::vector<monitoring::Reading> noisy = made.readings;
                for (monitoring::Reading& r : noisy) r.settlement += noise(random);
                const monitoring::FitResult fit = monitoring::FitToReadings(site, kCsv, noisy, {});
                // A draw left out here does not touch the largest errors, but it still lowers the
                // share of covered draws, which is taken over all 40. The row on converged draws
                // fails by itself if even one is missing.
                if (fit.status != monitoring::FitStatus::Converged) continue;
                ++converged;
                for (std::size_t i = 0; i < kTruth.size(); ++i) {
                    const monitoring::FactorEstimate& f = fit.factors[i];
                    // The logarithm weighs both directions alike: twice the true factor and half
                    // of it both give 0.693. A band of 1.1 is therefore about a factor of 3, and
                    // 0.1 about 10 %.
                    worst[i] = std::max(worst[i], std::fabs(std::log(f.factor / kTruth[i].factor)));
                    if (f.low <= kTruth[i].factor && kTruth[i].factor <= f.high) ++covered[i];
                }
                const double product = fit.factors[1].factor * std::sqrt(fit.factors[0].factor);
                worstProduct = std::max(worstProduct, std::fabs(product / truthProduct - 1));
            }
            c.checks.push_back({"draws that converged", kSeeds, static_cast<double>(converged), 0});
            for (std::size_t i = 0; i < kTruth.size(); ++i) {
                const std::string name = monitoring::ParameterName(kTruth[i].parameter);
                c.checks.push_back({"largest abs ln(found / true) of the " + name + " factor", 0,
                                    worst[i], logBand});
                // A share cannot exceed 1, so only the lower side of 0.95 ± 0.2 can fail: about 30
                // of the 40 bands have to hold the true factor.
                c.checks.push_back({"share of draws whose 95 % band holds the " + name + " factor",
                                    0.95, static_cast<double>(covered[i]) / kSeeds, 0.2});
            }
            c.checks.push_back({"largest relative error of compressibility x sqrt(permeability)", 0,
                                worstProduct, productBand});
            c.inputs = std::to_string(made.readings.size()) + " weekly readings to day " +
                       std::to_string(static_cast<int>(made.readings.back().day)) + ", noise 3 mm";
        });
}

// ---- the record -------------------------------------------------------------------------

std::string Section(const std::vector<Case>& cases) {
    std::ostringstream md;
    md << "## Settlement-plate methods\n\n"
       << "Made by `tests/verification/monitoring_verification` (`scripts/verify.sh` runs it "
          "after the record above; the CTest label `verification` runs it and fails when a row "
          "fails). The readings are made by the engine; the methods see only the readings (and, "
          "for cv, the project's drainage length). No published case history with its readings "
          "and soil profile printed in an open paper is checked here yet.\n\n"
       << "### Tolerances\n\n";
    // Tolerances and inputs are listed case by case before the table of checks. The inputs are
    // filled in while a case runs, so the cases have to be finished by now.
    for (const Case& c : cases) md << "- " << c.name << ": " << c.tolerances << "\n";
    md << "\n### Inputs\n\n";
    for (const Case& c : cases) md << "- " << c.name << ": " << c.inputs << "\n";
    md << "\n### Checks\n\n";
    WriteChecks(md, cases);
    return md.str();
}

// The file with the section between the markers at its end, an older one replaced.
std::string WithSection(const std::vector<std::string>& lines, const std::string& section) {
    std::string text;
    bool inside = false;
    for (const std::string& line : lines) {
        // The order of these three tests drops both marker lines: inside is set before the begin
        // line could be copied, and cleared only after the end line has been skipped. A marker has
        // to fill its line exactly, and a begin marker needs its end marker, or everything after
        // it is left out.
        if (line == kBegin) inside = true;
        if (!inside) text += line + "\n";
        if (line == kEnd) inside = false;
    }
    while (text.size() >= 2 && text.compare(text.size() - 2, 2, "\n\n") == 0) text.pop_back();
    // The text before the section now ends in a single newline, and one blank line is added here.
    // Running the program again on its own output therefore adds no further blank lines. Text that
    // followed the old section is kept and now stands before the new one.
    return text + "\n" + kBegin + "\n\n" + section + "\n" + kEnd + "\n";
}

}  // namespace
}  // namespace bermwise::verification

int main(int argc, char** argv) {
    using namespace bermwise;
    using namespace bermwise::verification;
    std::string out = ".";
    std::string into;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given last without its value fails this test and ends in the usage message,
        // with status 2 to tell it from a failing row.
        if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (arg == "--into" && i + 1 < argc) {
            into = argv[++i];
        } else {
            std::cerr << "usage: monitoring_verification [--out FOLDER] [--into FILE]\n";
            return 2;
        }
    }
    std::vector<Case> cases;
    {
        // The enclosing block ends the fake platform before the record is written; otherwise the
        // files would go to memory and not to disk.
        test::FakePlatform os;  // the calculations look for their definitions file in memory
        // One calculation serves both methods, so they are judged on the same curve.
        const engine::StepHistory terzaghi = Calculate(TerzaghiLayer());
        cases.push_back(AsaokaCase(terzaghi));
        cases.push_back(HyperbolicCase(terzaghi));
        cases.push_back(RecoveryCase("clay layer", ClaySite(), 7));
        cases.push_back(RecoveryCase("the example project", ExampleSite(), 10));
        cases.push_back(NoiseCase(
            ClaySite(), 0.5,
            "Up to U 50 % the clay still settles nearly as the square root of time, s ~ mv "
            "sqrt(cv t): the readings fix compressibility x sqrt(permeability) (stated band 3 %) "
            "and leave the two factors free along that valley (stated band: each within a factor "
            "of 3, abs ln <= 1.1). The fit's linearised 95 % bands are held to 95 % within 20 %: "
            "the valley is curved, so they are too narrow along it.",
            1.1, 0.03));
        cases.push_back(NoiseCase(
            ClaySite(), 0.8,
            "Readings on to U 80 % bend away from the square-root line and fix each factor: "
            "stated band 10 % (abs ln <= 0.1) for each, 3 % for the product; the 95 % bands held "
            "to 95 % within 20 %.",
            0.1, 0.03));
    }
    // Every failing row is printed, not only the first, and the record is still written
    // afterwards, so that it shows the failures too.
    bool allPass = true;
    for (const Case& c : cases) {
        for (const Check& k : c.checks) {
            if (k.Pass()) continue;
            allPass = false;
            std::cerr << "FAIL " << c.name << ": " << k.quantity << " expected " << k.expected
                      << " calculated " << k.calculated << " tolerance " << k.tolerance << "\n";
        }
    }
    const std::string section = Section(cases);
    test::RealPlatform real;
    // The empty test has to come first, since back() needs at least one character. An empty folder
    // stays empty and means the current one; "reports" becomes "reports/".
    const std::string folder = out.empty() || out.back() == '/' ? out : out + "/";
    bool written =
        platform::Text().ReplaceUtf8(folder + "verification-monitoring.md",
                                     "# Verification record: settlement plates\n\n" + section);
    if (!into.empty()) {
        // The record is UTF-8, not the host's code page: read as its bytes, or every ² in it
        // would come back as two half-width kana.
        const std::optional<std::string> bytes = platform::Text().ReadPrefix(into, 1u << 26);
        std::vector<std::string> lines;
        if (bytes) {
            std::istringstream in(*bytes);
            for (std::string line; std::getline(in, line);) {
                // Without this a file with Windows line ends would never match the markers, and
                // its old section would stay beside the new one. The file is written back with
                // plain newlines.
                if (!line.empty() && line.back() == '\r') line.pop_back();
                lines.push_back(line);
            }
        }
        // The tests run from left to right, so the target file is left untouched when the record
        // itself was not written or the target could not be read. A target that does not exist is
        // therefore an error and is not created.
        written =
            written && bytes && platform::Text().ReplaceUtf8(into, WithSection(lines, section));
    }
    // A record that was not written counts as a failure even when every row passes.
    if (!written) {
        std::cerr << "monitoring_verification: cannot write the record\n";
        return 1;
    }
    return allPass ? 0 : 1;
}
