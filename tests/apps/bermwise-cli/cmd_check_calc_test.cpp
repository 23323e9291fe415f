// tests/apps/bermwise-cli/cmd_check_calc_test.cpp - `bermwise-cli check` and `calc` through the
// command table on the in-memory platform: what they print, their exit codes, where the result
// file goes and when the project is written back.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "apps/bermwise-cli/command.h"
#include "engine/core/engine_state.h"
#include "tests/apps/bermwise-cli/cli_run.h"
#include "tests/support/fakes.h"

namespace bermwise::cli {
namespace {

// A clay layer of 10 m in 5 elements filled by 1 m in two steps.
std::string Project(const char* mv = "1.000E-3") {
    // The mv text is spliced between two raw strings, so a test can give a value the reader
    // accepts and the check rejects, such as "0.000". KVP12# must directly follow the opening
    // parenthesis, otherwise the file would begin with an empty line.
    return std::string(R"(KVP12#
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
        div=5
        gt=18.000
        mdl=1
        mv=)") +
           mv + R"(
        cv=1.000
[PROCESS]
    [STAGE]
        label="盛土"
        days=10.000
        divd=2
        result=2
    [BANK]
        gt=19.000
        h=1.000
)";
}

// Takes no platform argument: the commands work on the FakePlatform standing in the calling test,
// so a test constructs it and puts its files there before calling this.
CliRun RunCli(std::vector<const char*> args) {
    const Command commands[] = {CheckCommand(), CalcCommand()};
    return RunCommands(commands, std::move(args));
}

// The faulty value is expected as a number, not as typed: "0.000" in the project comes back as "mv
// = 0" in the message.
TEST(CheckCommand, PrintsTheCodeAndItsMessage) {
    const struct {
        const char* mv;
        int code;
        const char* out;
    } cases[] = {
        {"1.000E-3", kSuccess, "code 0: 正常終了しました。\n"},
        {"0.000", kFailure,
         "code 2001: mvの値が不正です。 層 1 (粘土): mv = 0 (0 より大きい値が必要です)\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mv);
        // A new platform per case keeps the first case's files and commits out of the second,
        // which the check for an empty commit list relies on.
        test::FakePlatform os;
        os.text.Put("/p/site.kvp", Project(c.mv));
        const CliRun run = RunCli({"check", "/p/site.kvp"});
        EXPECT_EQ(run.code, c.code);
        EXPECT_EQ(run.out, c.out);
        EXPECT_TRUE(os.text.committed.empty());  // checking writes nothing
    }
}

// Five mistakes engineers make, one of each kind: a layer whose top lies above the layer over
// it, a permeability of 0, a layer lighter than water, a drain without a diameter and a stage
// of negative length.
constexpr char kFiveMistakes[] = R"(KVP12#
[PROPERTY]
    gw=9.800
[LAYER]
    lower=-10.000
    [MODEL]
        label="Ac1"
        upper=0.000
        div=5
        gt=16.000
        mdl=1
        mv=1.000E-3
        cv=0.000
    [MODEL]
        label="As"
        upper=2.000
        div=2
        gt=9.000
        mdl=0
        mv=1.000E-4
    [MODEL]
        label="Ac2"
        upper=-5.000
        div=5
        gt=16.000
        mdl=1
        mv=1.000E-3
        cv=1.000
        drn=1
        rad=0.000
        ptc=1.000
[PROCESS]
    [STAGE]
        label="盛土"
        days=30.000
        divd=10
    [BANK]
        gt=19.000
        h=1.000
    [STAGE]
        label="放置"
        days=-60.000
        divd=10
)";

// The whole output is compared, so the order is pinned and a follow-on message would fail the test
// too. The order is neither that of the file nor that of the codes: layer 2's elevation (1002)
// comes before layer 1's cv (2101), and 5001 before 4001.
TEST(CheckCommand, ListsEveryMistakeOnALineOfItsOwnWithItsPlace) {
    test::FakePlatform os;
    os.text.Put("/p/site.kvp", kFiveMistakes);
    const CliRun run = RunCli({"check", "/p/site.kvp"});
    EXPECT_EQ(run.code, kFailure);
    EXPECT_EQ(
        run.out,
        "code 1002: 標高の値が不正です。 層 2 (As): upper = 2 (上の層 1 (Ac1) の upper = 0 "
        "より低い値が必要です)\n"
        "code 2101: Cvの値が不正です。 層 1 (Ac1): cv = 0 (0 より大きい値が必要です)\n"
        "code 5001: γtの値が不正です。 層 2 (As): gt = 9 (水の単位体積重量 gw = 9.8 "
        "以上の値が必要です)\n"
        "code 4001: ドレーン径の値が不正です。 層 3 (Ac2): rad = 0 (0 より大きい値が必要です)\n"
        "code 7006: 施工日数の値が不正です。 ステージ 2 (放置): days = -60 (0 "
        "以上の値が必要です)\n");
}

// Two warnings with exit status kSuccess: the negative mv is reported although a drainage layer's
// mv raises no error, and the target -0.5 lies below the layers' lower face at 0.
TEST(CheckCommand, WarningsFollowAndLeaveTheExitStatus) {
    test::FakePlatform os;
    std::string text = Project();
    text.replace(text.find("mdl=1"), 5, "mdl=0");  // a drainage layer: its mv is not checked
    // The count 11 is the length of "mv=1.000E-3"; the replacement is one character longer, which
    // replace allows. Both searches rely on the exact spelling in Project(), so a change of its
    // default mv has to be made here as well.
    text.replace(text.find("mv=1.000E-3"), 11, "mv=-1.000E-3");
    os.text.Put("/p/site.kvp", text);
    // "-0.5" starts with a dash like an option, yet must be taken as the value of --target.
    const CliRun run = RunCli({"check", "/p/site.kvp", "--target", "-0.5"});
    EXPECT_EQ(run.code, kSuccess);
    EXPECT_EQ(run.out,
              "code 0: 正常終了しました。\n"
              "警告: 層 1 (粘土): mv = -0.001 (負の値では荷重で膨張します)\n"
              "警告: 目標標高 = -0.5 (土層の下面標高 lower = 0 より低い値です)\n");
}

// Half of a project file reads (the reader skips what it lacks) but gives no stage: the check
// says so, as the calculation would.
TEST(CheckCommand, AProjectCutShortFailsWithItsPlace) {
    test::FakePlatform os;
    const std::string text = Project();
    // Keeps four characters of the heading, so the text ends in "[PRO": the layer is complete, but
    // no process section and therefore no stage can be read.
    os.text.Put("/p/site.kvp", text.substr(0, text.find("[PROCESS]") + 4));
    const CliRun run = RunCli({"check", "/p/site.kvp"});
    EXPECT_EQ(run.code, kFailure);
    EXPECT_EQ(run.out,
              "code 7005: 計算ステップがありません。 [process]: ステージの数 = 0 (1 "
              "つ以上必要です)\n");
}

TEST(CheckCommand, AMissingProjectIsReported) {
    test::FakePlatform os;
    const CliRun run = RunCli({"check", "/p/none.kvp"});
    EXPECT_EQ(run.code, kFailure);
    // ASSERT rather than EXPECT, because the next line indexes the first message and would read
    // out of range on an empty list.
    ASSERT_EQ(os.dialogs.messages.size(), 1u);
    EXPECT_EQ(os.dialogs.messages[0].text, "ﾌｧｲﾙが見つかりません。");
}

TEST(CalcCommand, CalculatesIntoTheResultFileBesideTheProject) {
    test::FakePlatform os;
    const std::string text = Project();
    os.text.Put("/p/site.old.kvp", text);
    const CliRun run = RunCli({"calc", "/p/site.old.kvp"});
    EXPECT_EQ(run.code, kSuccess);
    // The surface after the last step, printed so that it reads back exactly.
    const double surface = engine::TheEngineState().SurfaceLevel;
    // rfind with position 0 tests only for a prefix. It has to stop the test on failure: the
    // substr below counts on the prefix being there and throws when the output is shorter than 27
    // characters.
    ASSERT_EQ(run.out.rfind("EngineError=0 SurfaceLevel=", 0), 0u) << run.out;
    // The prefix "EngineError=0 SurfaceLevel=" is 27 characters long; taking size - 28 characters
    // from there also drops the final newline, leaving the bare number.
    const std::string value = run.out.substr(27, run.out.size() - 28);
    EXPECT_EQ(std::stod(value), surface);
    EXPECT_EQ(run.out.back(), '\n');
    // The ground at 10 m plus 1 m of fill would stand at 11 m without settlement. The load of 19
    // kN/m² on 10 m of clay with mv 1.0E-3 settles it by about 0.19 m at the most, so the surface
    // stays well above 10.5.
    EXPECT_GT(surface, 10.5);
    EXPECT_LT(surface, 11.0);
    // The name up to its first dot, as the add-in names it; the project is left as it was.
    EXPECT_EQ(os.text.Lines("/p/site.csv").at(0), "KVCSV10#");
    EXPECT_EQ(os.text.Text("/p/site.old.kvp"), text);
}

TEST(CalcCommand, WritesTheCsvWhereAskedAndTheProjectWhenAsked) {
    test::FakePlatform os;
    os.text.Put("/p/site.kvp", Project());
    EXPECT_EQ(RunCli({"calc", "/p/site.kvp", "--csv", "/q/out.csv", "--write"}).code, kSuccess);
    EXPECT_TRUE(os.text.Has("/q/out.csv"));
    // --csv replaces the default place beside the project; the result is not written to both.
    EXPECT_FALSE(os.text.Has("/p/site.csv"));
    const std::string written = os.text.Text("/p/site.kvp");
    // Neither heading occurs in the text Project() gives, so finding them shows that the file was
    // replaced by one holding results.
    EXPECT_NE(written.find("[RESULT]"), std::string::npos);
    EXPECT_NE(written.find("[STEP]"), std::string::npos);
}

// --write is given on purpose: the project must stay unchanged because the calculation failed, not
// because writing was not asked for.
TEST(CalcCommand, AnErrorPrintsItsMessageAndLeavesTheProject) {
    test::FakePlatform os;
    const std::string text = Project("0.000");
    os.text.Put("/p/site.kvp", text);
    const CliRun run = RunCli({"calc", "/p/site.kvp", "--write"});
    EXPECT_EQ(run.code, kFailure);
    // Only the prefix is compared, which leaves open what surface value is printed after a failed
    // calculation.
    EXPECT_EQ(run.out.rfind("EngineError=2001 SurfaceLevel=", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("\nmvの値が不正です。\n"), std::string::npos) << run.out;
    // Which value and where goes to the error output, the lines scripts read stay as they were.
    EXPECT_EQ(run.err, "層 1 (粘土): mv = 0 (0 より大きい値が必要です)\n");
    EXPECT_EQ(os.text.Text("/p/site.kvp"), text);
}

TEST(CalcCommand, AProjectThatCannotBeWrittenBackIsReported) {
    test::FakePlatform os;
    const std::string text = Project();
    os.text.Put("/p/site.kvp", text);
    // The same project calculates without error in the tests above, so the failure status here
    // comes from the refused write alone, and the old text must survive it.
    os.text.Fail(test::WriteFault::RenameRefused, "/p/site.kvp");
    EXPECT_EQ(RunCli({"calc", "/p/site.kvp", "--write"}).code, kFailure);
    ASSERT_EQ(os.dialogs.messages.size(), 1u);
    EXPECT_EQ(os.dialogs.messages[0].text.rfind("ﾌｧｲﾙに書き込めません。", 0), 0u);
    EXPECT_EQ(os.text.Text("/p/site.kvp"), text);
}

}  // namespace
// Each case names a fragment of the detail and the start of the usage line. With a command given,
// the usage is that command's own; with no arguments it is the program's, with SUBCOMMAND.
TEST(CommandLine, AMistakeInTheArgumentsIsSaidInTheSystemsWordsWithTheUsage) {
    const struct {
        std::vector<const char*> args;
        const char* detail;
        const char* usage;
    } cases[] = {
        {{"calc", "/p/site.kvp", "--csv"}, "--csv", "使い方: bermwise-cli calc [OPTIONS] PROJECT"},
        {{"check"}, "PROJECT を指定して下さい", "使い方: bermwise-cli check [OPTIONS] PROJECT"},
        {{"check", "a", "b"}, "余分な引数があります: b", "使い方: bermwise-cli check"},
        {{"check", "a", "--target", "abc"},
         "値を数に変換できません: --target = abc",
         "使い方: bermwise-cli check"},
        {{}, "コマンドを指定して下さい", "使い方: bermwise-cli [OPTIONS] SUBCOMMAND"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.detail);
        test::FakePlatform os;
        std::vector<const char*> args = c.args;
        // RunCommandLine is called directly here, so the program name that RunCommands would add
        // has to be put in front by hand.
        args.insert(args.begin(), "bermwise-cli");
        const Command commands[] = {CheckCommand(), CalcCommand()};
        ::testing::internal::CaptureStderr();
        const int code = RunCommandLine(commands, static_cast<int>(args.size()), args.data());
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(code, 0);
        EXPECT_EQ(err.rfind("bermwise-cli: 引数が不正です。\n", 0), 0u) << err;
        EXPECT_NE(err.find(c.detail), std::string::npos) << err;
        EXPECT_NE(err.find(c.usage), std::string::npos) << err;
        // The English help hint must not slip through among the Japanese lines.
        EXPECT_EQ(err.find("Run with --help"), std::string::npos) << err;
    }
    // Called without a command line, this shows both rewritings: "Could not convert:" becomes the
    // Japanese phrase with the rest kept, and the program name is inserted before "seek" in the
    // usage.
    EXPECT_EQ(ArgumentErrorText("Could not convert: --target = abc", "Usage: seek [OPTIONS]\n"),
              "bermwise-cli: 引数が不正です。\n値を数に変換できません: --target = abc\n"
              "使い方: bermwise-cli seek [OPTIONS]\n");
}

// Runs every command line twice, with the whole table and with the part CommandsFor keeps, and
// requires the same results. An exact command name as first argument narrows the table to one; an
// option, nothing, an unknown word or "Calc" with a capital keeps it whole.
TEST(CommandLine, TheCommandTheFirstArgumentNamesParsesAsTheWholeTableDoes) {
    // chosen is a span, which owns no commands, so this vector has to live as long as the loop
    // uses it.
    const std::vector<Command> all = AllCommands();
    const struct {
        std::vector<const char*> args;
        std::size_t commands;  // how many CommandsFor keeps
        bool accepted;         // help, or a command that ran to its end
    } cases[] = {
        {{"calc", "/p/site.kvp", "--csv", "/p/out.csv"}, 1, true},
        {{"check", "/p/site.kvp"}, 1, true},
        {{"calc", "--help"}, 1, true},
        {{"seek", "--help"}, 1, true},
        {{"calc"}, 1, false},
        // Another command's name after the first is an extra argument.
        {{"calc", "/p/site.kvp", "check"}, 1, false},
        {{"calc", "/p/site.kvp", "--csv"}, 1, false},
        {{"calc", "--version"}, 1, false},
        {{"check", "/p/site.kvp", "--target", "abc"}, 1, false},
        {{}, all.size(), false},
        {{"--help"}, all.size(), true},
        {{"--version"}, all.size(), true},
        {{"Calc", "/p/site.kvp"}, all.size(), false},
        {{"nothing"}, all.size(), false},
    };
    for (const auto& c : cases) {
        std::vector<const char*> args = c.args;
        args.insert(args.begin(), "bermwise-cli");
        SCOPED_TRACE(::testing::PrintToString(args));
        const std::span<const Command> chosen =
            CommandsFor(all, static_cast<int>(args.size()), args.data());
        ASSERT_EQ(chosen.size(), c.commands);
        if (chosen.size() == 1) {
            // args[0] is the program name, so the command name is args[1]; it exists here because
            // a line without arguments is expected to keep the whole table.
            EXPECT_STREQ(chosen[0].name, args[1]);
        }
        CliRun runs[2];
        std::vector<std::string> written[2];
        for (int i = 0; i < 2; ++i) {
            // Both runs start from the same untouched project on a platform of their own, so the
            // first run's result file cannot influence the second.
            test::FakePlatform os;
            os.text.Put("/p/site.kvp", Project());
            // Passes c.args and not args, since RunCommands adds the program name itself. The
            // explicit span gives both branches of the conditional the same type.
            runs[i] = RunCommands(i == 0 ? std::span<const Command>(all) : chosen, c.args);
            // Copied out because the platform, and its list with it, ends with this pass of the
            // loop.
            written[i] = os.text.committed;
        }
        EXPECT_EQ(runs[1].code, runs[0].code);
        EXPECT_EQ(runs[1].out, runs[0].out);
        EXPECT_EQ(runs[1].err, runs[0].err);
        EXPECT_EQ(written[1], written[0]);
        // Equality alone would also hold if both runs failed in the same way, so the expected
        // outcome is checked as well.
        EXPECT_EQ(runs[0].code == kSuccess, c.accepted);
    }
}

}  // namespace bermwise::cli
