// tests/apps/bermwise-cli/cmd_observe_fit_test.cpp - `bermwise-cli observe` and `fit` through the
// command table on the in-memory platform: their tables, exit codes, the fitted project beside
// the original and the files a failure leaves alone.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "apps/bermwise-cli/command.h"
#include "engine/control/calculation.h"
#include "monitoring/back_analysis.h"
#include "project/project.h"
#include "tests/apps/bermwise-cli/cli_run.h"
#include "tests/support/fakes.h"

namespace bermwise::cli {
namespace {

// 10 m of clay in 10 elements drained at both faces, a fill placed over 20 days, then 300 days.
constexpr char kProject[] = R"(KVP12#
[PROPERTY]
    gw=9.800
    mthsc=1
[LAYER]
    wz=0.000
    lower=0.000
    top=1
    bottom=1
    [MODEL]
        label="粘土"
        upper=10.000
        div=10
        gt=18.000
        mdl=1
        mv=1.000E-3
        cv=0.050
[PROCESS]
    [STAGE]
        label="盛土"
        days=20.000
        divd=10
        result=1
    [BANK]
        gt=19.000
        h=2.000
    [STAGE]
        label="放置"
        days=300.000
        divd=60
        result=1
)";

CliRun RunCli(std::vector<const char*> args) {
    const Command commands[] = {ObserveCommand(), FitCommand(), PlotCommand()};
    return RunCommands(commands, std::move(args));
}

// The number that follows the first occurrence of prefix; NaN when there is none.
double ValueAfter(const std::string& out, const std::string& prefix) {
    const std::size_t at = out.find(prefix);
    return at == std::string::npos ? std::nan("") : std::stod(out.substr(at + prefix.size()));
}

// Readings of the project calculated with its permeability times 0.6 and compressibility times
// 1.25, every 10 days up to `last`, as a readings file.
std::string MadeReadings(double last) {
    project::ProjectData p;
    EXPECT_TRUE(project::ReadProject("/p/site.kvp", p, false));
    const std::vector<monitoring::FactorEstimate> truth = {
        {monitoring::FitParameter::Permeability, {1}, 0.6},
        {monitoring::FitParameter::Compressibility, {1}, 1.25}};
    project::ProjectData scaled = monitoring::ApplyFactors(p, truth);
    engine::StepHistory history;
    engine::CalculationOptions options;
    options.WriteResultFile = false;
    options.History = &history;
    EXPECT_EQ(engine::CalculateProject("/p/site.csv", scaled, options).EngineError, 0);
    std::string text = "経過日数,沈下量\n";
    for (double t = 10; t <= last; t += 10)
        text += std::to_string(t) + "," + std::to_string(monitoring::SettlementAtDay(history, t)) +
                "\n";
    return text;
}

TEST(ObserveCommand, PrintsATableOfEveryMethod) {
    test::FakePlatform os;
    os.text.Put("/p/site.kvp", kProject);
    os.text.Put("/p/plates.csv", MadeReadings(320));
    const CliRun run =
        RunCli({"observe", "/p/plates.csv", "--project", "/p/site.kvp", "--at", "400"});
    EXPECT_EQ(run.code, kSuccess) << run.out;
    EXPECT_EQ(run.out.rfind("method\tquantity\tvalue\tunit\tnote\n", 0), 0u) << run.out;
    // The window starts where the fill ends.
    EXPECT_NE(run.out.find("asaoka\treadings\t31\t\tday 20-320\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("asaoka\tcv\t"), std::string::npos);
    EXPECT_NE(run.out.find("hyperbolic\tfinal_settlement\t"), std::string::npos);
    EXPECT_NE(run.out.find("asaoka\tsettlement_at\t"), std::string::npos);
    EXPECT_TRUE(os.dialogs.messages.empty());
}

TEST(ObserveCommand, ABadFileOrNoFitIsReportedWithExitOne) {
    test::FakePlatform os;
    os.text.Put("/p/bad.csv", "day,settlement\n0,0\n7,x\n");
    os.text.Put("/p/two.csv", "day,settlement\n0,0\n7,0.01\n");
    EXPECT_EQ(RunCli({"observe", "/p/bad.csv"}).code, kFailure);
    ASSERT_EQ(os.dialogs.messages.size(), 1u);
    EXPECT_EQ(os.dialogs.messages[0].text, "沈下量の値が不正です。: /p/bad.csv 3行目 「x」");
    EXPECT_EQ(RunCli({"observe", "/p/two.csv", "--method", "asaoka"}).code, kFailure);
    EXPECT_EQ(os.dialogs.messages.back().text,
              "読みに当てはめられる方法がありません。: /p/two.csv");
    EXPECT_EQ(RunCli({"observe", "/p/two.csv", "--start-date", "2024-02-30"}).code, kFailure);
    EXPECT_EQ(os.dialogs.messages.back().text, "--start-date の日付が不正です。: 「2024-02-30」");
    EXPECT_TRUE(os.text.committed.empty());
}

TEST(FitCommand, WritesTheFittedProjectBesideTheOriginal) {
    test::FakePlatform os;
    os.text.Put("/p/site.kvp", kProject);
    os.text.Put("/p/plates.csv", MadeReadings(120));
    const CliRun run = RunCli({"fit", "/p/site.kvp", "/p/plates.csv"});
    ASSERT_EQ(run.code, kSuccess) << run.out;
    EXPECT_NEAR(ValueAfter(run.out, "\nfactor\tpermeability\t"), 0.6, 0.6 * 0.002) << run.out;
    EXPECT_NEAR(ValueAfter(run.out, "\nfactor\tcompressibility\t"), 1.25, 1.25 * 0.002);
    EXPECT_LT(ValueAfter(run.out, "\nrms\t"), 1e-5);
    EXPECT_NE(run.out.find("reading\t2\t10\t"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("fitted\t/p/site.fitted.kvp\n"), std::string::npos) << run.out;
    // The original as it was; the fitted one with the factors on mv and cv, and its results.
    project::ProjectData original, fitted;
    ASSERT_TRUE(project::ReadProject("/p/site.kvp", original, false));
    ASSERT_TRUE(project::ReadProject("/p/site.fitted.kvp", fitted, false));
    EXPECT_EQ(original.Layers.Models(1).Mv, 1.0e-3f);
    EXPECT_EQ(original.Results.StepCount, 0);
    EXPECT_NEAR(fitted.Layers.Models(1).Mv, 1.25e-3, 1.25e-3 * 0.01);
    EXPECT_NEAR(fitted.Layers.Models(1).Cv, 0.03, 0.03 * 0.01);
    EXPECT_GT(fitted.Results.StepCount, 0);
}

TEST(FitCommand, ANonConvergingFitExitsThreeAndWritesNothing) {
    test::FakePlatform os;
    os.text.Put("/p/site.kvp", kProject);
    os.text.Put("/p/plates.csv", MadeReadings(120));
    const CliRun run = RunCli({"fit", "/p/site.kvp", "/p/plates.csv", "--max-calculations", "3"});
    EXPECT_EQ(run.code, 3);
    EXPECT_FALSE(os.text.Has("/p/site.fitted.kvp"));
    ASSERT_EQ(os.dialogs.messages.size(), 1u);
    EXPECT_EQ(os.dialogs.messages[0].text,
              "計算回数の上限(3回)までに収束しませんでした。 何も書き込みません。");
    // Nor over the original, when asked to.
    EXPECT_EQ(RunCli({"fit", "/p/site.kvp", "/p/plates.csv", "--out", "/p/site.kvp"}).code,
              kFailure);
    EXPECT_EQ(os.text.Text("/p/site.kvp"), std::string(kProject));
    EXPECT_TRUE(os.text.committed.empty());
}

TEST(PlotCommand, DrawsTheReadingsAndTheChartsOfAsaokaAndTheHyperbola) {
    test::FakePlatform os;
    os.text.Put("/p/site.kvp", kProject);
    os.text.Put("/p/plates.csv", MadeReadings(200));
    ASSERT_EQ(RunCli({"fit", "/p/site.kvp", "/p/plates.csv"}).code, kSuccess);
    const CliRun run =
        RunCli({"plot", "/p/site.fitted.kvp", "--readings", "/p/plates.csv", "--out", "/q"});
    ASSERT_EQ(run.code, kSuccess) << run.out;
    // The folder asked for is made, missing or not, before any chart goes into it.
    EXPECT_EQ(os.files.madeFolders, std::vector<std::string>{"/q"});
    EXPECT_NE(run.out.find("/q/site-asaoka.svg\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("/q/site-hyperbolic.svg\n"), std::string::npos) << run.out;
    EXPECT_NE(os.text.Text("/q/site-settlement.svg").find("沈下板の読み"), std::string::npos);
    EXPECT_NE(os.text.Text("/q/site-settlement-log.svg").find("沈下板の読み"), std::string::npos);
    EXPECT_EQ(os.text.Text("/q/site-surface.svg").find("沈下板の読み"), std::string::npos);
    EXPECT_NE(os.text.Text("/q/site-asaoka.svg").find("浅岡法"), std::string::npos);
    EXPECT_NE(os.text.Text("/q/site-hyperbolic.svg").find("双曲線法"), std::string::npos);
    // Without readings "all" is the result charts alone, and a readings chart is refused.
    const CliRun plain = RunCli({"plot", "/p/site.fitted.kvp", "--out", "/r"});
    EXPECT_EQ(plain.code, kSuccess);
    EXPECT_EQ(plain.out.find("asaoka"), std::string::npos);
    EXPECT_EQ(RunCli({"plot", "/p/site.fitted.kvp", "--chart", "hyperbolic"}).code, kFailure);
    EXPECT_EQ(os.dialogs.messages.back().text,
              "--chart hyperbolic には --readings で沈下板の読みを指定して下さい。");
    EXPECT_FALSE(os.text.Has("/p/site-hyperbolic.svg"));
}

}  // namespace
}  // namespace bermwise::cli
