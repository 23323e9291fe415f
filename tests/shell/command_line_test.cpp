// tests/shell/command_line_test.cpp - the start-up decision on the command-line text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/startup.h"
#include "tests/shell/scripted_calculation.h"
#include "tests/support/fakes.h"

namespace bermwise::shell {
namespace {

TEST(ReadCommandLine, OptionAndPathByCharacters) {
    struct Case {
        const char* cmd;
        StartMode mode;
        const char* path;
    };
    const Case cases[] = {
        {R"(-a C:\w\site.kvp)", StartMode::Interactive, R"(C:\w\site.kvp)"},
        {R"(/a C:\w\site.kvp)", StartMode::Interactive, R"(C:\w\site.kvp)"},
        {R"(-A C:\w\site.kvp)", StartMode::Interactive, R"(C:\w\site.kvp)"},  // case ignored
        {R"(-c D:\batch.txt)", StartMode::Batch, R"(D:\batch.txt)"},
        {R"(/C D:\batch.txt)", StartMode::Batch, R"(D:\batch.txt)"},
        // The host quotes a project path with blanks; the quotes go, the blanks stay.
        {R"(-a "C:\my work\site 1.kvp")", StartMode::Interactive, R"(C:\my work\site 1.kvp)"},
        // A settings path keeps its quotes (and so fails the existence test later).
        {R"(-c "D:\my batch.txt")", StartMode::Batch, R"("D:\my batch.txt")"},
        // Exactly one character after the option is skipped, whatever it is.
        {R"(-aC:\w\site.kvp)", StartMode::Interactive, R"(:\w\site.kvp)"},
        {R"(-cD:\batch.txt)", StartMode::Batch, R"(:\batch.txt)"},
        {"-a\t/w/site.kvp", StartMode::Interactive, "/w/site.kvp"},
        {"-a  /w/site.kvp", StartMode::Interactive, " /w/site.kvp"},
        // Characters, not bytes: a glued Japanese name loses one character.
        {"-a 盛土.kvp", StartMode::Interactive, "盛土.kvp"},
        {"-a盛土.kvp", StartMode::Interactive, "土.kvp"},
        {"-ａ x", StartMode::Refused, ""},  // a full-width letter is no option
        // Only a pair of enclosing quotes is removed.
        {R"(-a "C:\w\site.kvp)", StartMode::Interactive, R"("C:\w\site.kvp)"},
        {R"(-a "")", StartMode::Interactive, ""},
        {R"(-a ")", StartMode::Interactive, R"(")"},
        // Too short for a path.
        {"-c", StartMode::Batch, ""},
        {"-c ", StartMode::Batch, ""},
        {"-a", StartMode::Interactive, ""},
        // Refused: another option, nothing, a bare path, a lone dash.
        {"-x C:\\w\\site.kvp", StartMode::Refused, ""},
        {"", StartMode::Refused, ""},
        {R"(C:\w\site.kvp)", StartMode::Refused, ""},
        {"-", StartMode::Refused, ""},
        {"a", StartMode::Refused, ""},
        {" -a x", StartMode::Refused, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmd);
        const StartRequest request = ReadCommandLine(c.cmd);
        EXPECT_EQ(request.mode, c.mode);
        EXPECT_EQ(request.path, c.path);
    }
}

TEST(FormLoad, DecidesReportsAndRuns) {
    using Message = bermwise::test::FakeDialogs::Message;
    const Message refusal{"BermWise", "Kolvaneから実行して下さい。", platform::MessageIcon::Error};
    const Message notFound{"BermWise", "計算用ファイルが見つかりません。",
                           platform::MessageIcon::Error};
    const Message noEntries{"BermWise", "ファイルが設定されていません。",
                            platform::MessageIcon::Error};
    struct Case {
        std::string cmd;
        LoadOutcome outcome;
        std::vector<Message> messages;
        const char* projectFile;  // entry 1 after an interactive start
    };
    const Case cases[] = {
        {"-c /w/batch.txt", LoadOutcome::BatchDone, {}, nullptr},
        {"/C /w/batch.txt", LoadOutcome::BatchDone, {}, nullptr},
        {"-c \"/w/batch.txt\"", LoadOutcome::SettingsMissing, {notFound}, nullptr},
        {"-c/w/batch.txt", LoadOutcome::SettingsMissing, {notFound}, nullptr},  // "w/batch.txt"
        {"-c /w/missing.txt", LoadOutcome::SettingsMissing, {notFound}, nullptr},
        {"-c", LoadOutcome::SettingsMissing, {notFound}, nullptr},
        {"-c /w/empty.txt", LoadOutcome::NoEntries, {noEntries}, nullptr},
        {"-a /w/site.kvp", LoadOutcome::WindowReady, {}, "/w/site.kvp"},
        {"-A \"/w/my site.kvp\"", LoadOutcome::WindowReady, {}, "/w/my site.kvp"},
        {"/a /w/missing.kvp", LoadOutcome::WindowReady, {}, "/w/missing.kvp"},  // tested later
        {"-a", LoadOutcome::WindowReady, {}, ""},
        {"-x /w/site.kvp", LoadOutcome::Refused, {refusal}, nullptr},
        {"", LoadOutcome::Refused, {refusal}, nullptr},
        {"/w/site.kvp", LoadOutcome::Refused, {refusal}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmd);
        bermwise::test::FakePlatform os;
        os.text.Put("/w/batch.txt", "level = 12\nkvfile = /w/none.kvp\n");
        os.text.Put("/w/empty.txt", "# no entries\nLevel = 12\n");
        bermwise::test::ScriptedCalculation calculation;

        const StartUp started = Form_Load(c.cmd, calculation);
        EXPECT_EQ(started.outcome, c.outcome);

        EXPECT_EQ(os.dialogs.messages, c.messages);
        EXPECT_TRUE(calculation.runs.empty());
        const bool logged = os.text.Has("/opt/kolvane/addin/bermwise.log");
        EXPECT_EQ(logged, c.outcome == LoadOutcome::BatchDone);
        if (c.projectFile != nullptr) {
            ASSERT_EQ(started.settings.entries.Count(), 1);
            EXPECT_EQ(started.settings.entries(1).projectFile, c.projectFile);
            EXPECT_EQ(started.settings.entries(1).target, 0.0F);
        }
    }
}

}  // namespace
}  // namespace bermwise::shell
