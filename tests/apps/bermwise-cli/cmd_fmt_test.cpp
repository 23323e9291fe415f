// tests/apps/bermwise-cli/cmd_fmt_test.cpp - `bermwise-cli fmt` through its command table: the
// argument parsing, the exit codes and the messages, on the in-memory platform.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "apps/bermwise-cli/command.h"
#include "project/project.h"
#include "tests/support/fakes.h"

namespace bermwise::cli {
namespace {

// Deliberately not in the writer's form: the section name is in lower case, the keys are not
// indented and gw has two decimals. A rewrite therefore changes the text, and an untouched file
// can be told from a formatted one.
constexpr char kProject[] = "KVP12#\n[property]\ndesc=\"site\"\ngw=9.81\n";

// Returns the exit code alone; what the command has to say is read from the platform's dialogs
// through Messages.
int RunCli(std::vector<const char*> args) {
    args.insert(args.begin(), "bermwise-cli");
    const Command commands[] = {FmtCommand()};
    return RunCommandLine(commands, static_cast<int>(args.size()), args.data());
}

// Collects the texts of the dialogs shown so far and checks the title and icon of each on the way,
// so a test that compares the texts covers those too. With no dialogs it checks nothing and
// returns an empty list.
std::vector<std::string> Messages(const test::FakePlatform& os) {
    std::vector<std::string> texts;
    for (const auto& m : os.dialogs.messages) {
        EXPECT_EQ(m.title, project::kProgramTitle);
        EXPECT_EQ(m.icon, platform::MessageIcon::Error);
        texts.push_back(m.text);
    }
    return texts;
}

TEST(FmtCommand, RewritesTheProjectInPlaceInTheWritersForm) {
    test::FakePlatform os;
    os.text.Put("/p/site.kvp", kProject);
    EXPECT_EQ(RunCli({"fmt", "/p/site.kvp"}), kSuccess);
    const std::vector<std::string> lines = os.text.Lines("/p/site.kvp");
    // Stops the test on a short file, because lines up to index 6 are read below.
    ASSERT_GE(lines.size(), 7U);
    EXPECT_EQ(lines[0], "KVP12#");
    // desc stood on the third line of the input and is expected on the sixth here, indented by
    // four spaces; gw=9.81 comes back with three decimals.
    EXPECT_EQ(lines[5], "    desc=\"site\"");
    EXPECT_EQ(lines[6], "    gw=9.810");
    EXPECT_TRUE(Messages(os).empty());
}

TEST(FmtCommand, WritesToTheOutputAndLeavesTheProject) {
    for (const char* option : {"-o", "--output"}) {
        SCOPED_TRACE(option);
        test::FakePlatform os;
        os.text.Put("/p/site.kvp", kProject);
        EXPECT_EQ(RunCli({"fmt", "/p/site.kvp", option, "/p/out.kvp"}), kSuccess);
        EXPECT_EQ(os.text.Text("/p/site.kvp"), kProject);
        EXPECT_EQ(os.text.Lines("/p/out.kvp")[6], "    gw=9.810");
    }
}

TEST(FmtCommand, LeavesAProjectAnotherRunHoldsOrChangedMeanwhile) {
    // Both conflicts must end alike, with the same message and exit code; they differ just in
    // whose text is left in the file.
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "held by another run" : "changed while read");
        test::FakePlatform os;
        os.text.Put("/p/site.kvp", kProject);
        const std::string theirs = "KVP12#\n[property]\ndesc=\"theirs\"\n";
        // Declared outside the branch because the hook holds it by reference and runs later,
        // inside RunCli.
        int stamps = 0;
        if (held) {
            os.locks.busy = {"/p/site.kvp"};
        } else {
            // The first stamp passes untouched and the second is preceded by the foreign text, so
            // the file changes between the two. Replacing it before the first stamp would look
            // like an ordinary project.
            os.locks.beforeStamp = [&](const std::string& path) {
                if (++stamps == 2) os.text.Put(path, theirs);
            };
        }
        EXPECT_EQ(RunCli({"fmt", "/p/site.kvp"}), kFailure);
        EXPECT_EQ(Messages(os), std::vector<std::string>{"ﾌｧｲﾙが他で使用中です。"});
        // When the file changed meanwhile, it is the other run's text that must survive, not the
        // one this run read.
        EXPECT_EQ(os.text.Text("/p/site.kvp"), held ? std::string(kProject) : theirs);
        // The hook's own Put does not count as a commit, so this list holds nothing unless the
        // command wrote.
        EXPECT_TRUE(os.text.committed.empty());
    }
}

struct FailureCase {
    const char* name;
    const char* content;  // nullptr: no such file
    bool writeFails;
    const char* message;
    // GoogleTest finds this by argument lookup and prints the case's name in place of the raw
    // bytes of the struct.
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class FmtFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FmtFailureTest, ExitsWithOneSaysWhyAndChangesNothing) {
    test::FakePlatform os;
    if (GetParam().content != nullptr) os.text.Put("/p/site.kvp", GetParam().content);
    if (GetParam().writeFails) os.text.Fail(test::WriteFault::RenameRefused);
    EXPECT_EQ(RunCli({"fmt", "/p/site.kvp"}), kFailure);
    const std::vector<std::string> messages = Messages(os);
    ASSERT_EQ(messages.size(), 1U);
    // Compared as a prefix, so a message may carry further detail after the expected sentence.
    EXPECT_EQ(messages[0].rfind(GetParam().message, 0), 0U) << messages[0];
    if (GetParam().content != nullptr) {
        EXPECT_EQ(os.text.Text("/p/site.kvp"), GetParam().content);
    } else {
        // A failed run must not create the project it could not find.
        EXPECT_FALSE(os.text.Has("/p/site.kvp"));
    }
}

// The last argument turns the name of each case into the end of the test's name, so names must be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Failures, FmtFailureTest,
    ::testing::Values(FailureCase{"Missing", nullptr, false, "ﾌｧｲﾙが見つかりません。"},
                      FailureCase{"NotAProject", "[property]\ngw=9.8\n", false,
                                  "ﾌｧｲﾙの形式が不正です。"},
                      FailureCase{"WriteFails", kProject, true, "ﾌｧｲﾙに書き込めません。"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(FmtCommand, RefusedArgumentsGiveANonZeroCodeAndTouchNothing) {
    test::FakePlatform os;
    os.text.Put("/p/site.kvp", kProject);
    const std::vector<std::vector<const char*>> refused = {{},
                                                           {"fmt"},
                                                           {"fmt", "/p/site.kvp", "extra"},
                                                           {"fmt", "/p/site.kvp", "-o"},
                                                           {"nosuchcommand", "/p/site.kvp"}};
    for (const auto& args : refused) {
        // back() is undefined on an empty list, and the first case is empty: it runs the program
        // name with no arguments.
        SCOPED_TRACE(args.empty() ? "(none)" : args.back());
        // Any code but success will do, which leaves open whether a refused command line shares
        // the code of a failed run.
        EXPECT_NE(RunCli(args), kSuccess);
    }
    EXPECT_EQ(os.text.Text("/p/site.kvp"), kProject);
    EXPECT_TRUE(os.text.committed.empty());
    EXPECT_EQ(RunCli({"--help"}), kSuccess);
    EXPECT_EQ(RunCli({"fmt", "--help"}), kSuccess);
}

}  // namespace
}  // namespace bermwise::cli
