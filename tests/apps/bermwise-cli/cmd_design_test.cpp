// tests/apps/bermwise-cli/cmd_design_test.cpp - `bermwise-cli design` through the command table
// on the in-memory platform: its table against the layer's textbook figures, and its refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "apps/bermwise-cli/command.h"
#include "tests/apps/bermwise-cli/clay_project.h"
#include "tests/apps/bermwise-cli/cli_run.h"
#include "tests/support/fakes.h"

namespace bermwise::cli {
namespace {

CliRun RunCli(std::vector<const char*> args) {
    const Command commands[] = {DesignCommand()};
    return RunCommands(commands, std::move(args));
}

// The value of the table's line for quantity; NaN when there is none or it is empty.
double Value(const std::string& out, const std::string& quantity) {
    const std::size_t at = out.find("\n" + quantity + "\t");
    if (at == std::string::npos) return std::nan("");
    const std::size_t start = at + quantity.size() + 2;
    if (out[start] == '\t') return std::nan("");
    return std::stod(out.substr(start));
}

TEST(DesignCommand, PrintsTheLayersTextbookFigures) {
    test::FakePlatform os;
    os.text.Put("/p/clay.kvp", kClayProject);
    const CliRun run = RunCli({"design", "/p/clay.kvp", "--years", "2"});
    ASSERT_EQ(run.code, kSuccess) << run.out;
    EXPECT_EQ(run.out.rfind("quantity\tvalue\tunit\tnote\n", 0), 0u) << run.out;
    EXPECT_DOUBLE_EQ(Value(run.out, "last_day"), 320);
    EXPECT_DOUBLE_EQ(Value(run.out, "last_load_change"), 20);
    // mv H q.
    EXPECT_NEAR(Value(run.out, "final_settlement"), 0.001 * 10 * 38, 0.38 * 0.005) << run.out;
    // Tv 0.848 for 90 %, counted from the middle of the fill's 20 days.
    EXPECT_NEAR(Value(run.out, "t90") + 20, 0.848 * 500 + 10, 0.02 * 434) << run.out;
    EXPECT_LT(Value(run.out, "t50"), Value(run.out, "t90"));
    EXPECT_LT(Value(run.out, "t90"), Value(run.out, "t95"));
    // The residual grows with the years until the layer has consolidated (Tv 7 by ten years),
    // and never passes the final settlement.
    double before = 0;
    for (const char* row : {"residual_1y", "residual_2y", "residual_3y", "residual_10y"}) {
        SCOPED_TRACE(row);
        const double residual = Value(run.out, row);
        EXPECT_GT(residual, before);
        EXPECT_LT(residual, 0.38);
        before = residual;
    }
    EXPECT_DOUBLE_EQ(Value(run.out, "residual_30y"), before);
    EXPECT_TRUE(os.text.committed.empty());  // nothing written
    EXPECT_TRUE(os.dialogs.messages.empty());
}

TEST(DesignCommand, RefusesWhatItCannotAnswer) {
    test::FakePlatform os;
    os.text.Put("/p/clay.kvp", kClayProject);
    // No surcharge comes off in this project.
    const CliRun none = RunCli({"design", "/p/clay.kvp", "--allow-residual", "0.05"});
    EXPECT_EQ(none.code, kFailure);
    EXPECT_NE(none.out.find("\nremoval_day\t\tday\t"), std::string::npos) << none.out;
    ASSERT_EQ(os.dialogs.messages.size(), 1u);
    EXPECT_EQ(os.dialogs.messages[0].text,
              "除荷する盛土がないか、許容残留沈下量を満たす除荷日がありません。");
    EXPECT_EQ(RunCli({"design", "/p/missing.kvp"}).code, kFailure);
    EXPECT_NE(RunCli({"design", "/p/clay.kvp", "--years", "0"}).code, kSuccess);
    EXPECT_NE(RunCli({"design", "/p/clay.kvp", "--from", "-3"}).code, kSuccess);
}

}  // namespace
}  // namespace bermwise::cli
