// tests/shell/bad_input_test.cpp - the mistakes engineers make every week, each tried on the
// example as a new user would (a batch, check, calc, seek, plot) on the system's own files, and
// what the programs now give: a clear refusal with its place, or a warning, and never a project
// written back with an answer the input did not earn.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "apps/bermwise-cli/command.h"
#include "engine/models/file_lines.h"
#include "project/project.h"
#include "shell/calculation.h"
#include "shell/startup.h"
#include "tests/shell/batch_on_disk.h"
#include "text/flag.h"

namespace bermwise::shell {
namespace {

using bermwise::test::ReadBytes;
using bermwise::test::WriteBytes;

// The bytes of a file named in UTF-8, whatever the system's own code page (Windows opens a
// narrow name in it).
std::string ReadNamed(const std::string& path) {
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteNamed(const std::string& path, const std::string& bytes) {
    std::ofstream out(std::filesystem::u8path(path), std::ios::binary);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

// The example as site.kvp in a scratch folder that is also the program folder.
struct Site {
    bermwise::test::BatchOnDisk disk;
    std::string path = disk.dir.File("site.kvp");
    std::string example = ReadBytes(std::string(BERMWISE_EXAMPLES) + "/embankment.kvp");

    Site() { WriteBytes(path, example); }

    // The example changed as edit says, written in the writer's form.
    void Edit(const std::function<void(project::ProjectData&)>& edit) {
        project::ProjectData p;
        ASSERT_TRUE(project::ReadProject(path, p, false));
        edit(p);
        ASSERT_TRUE(project::TryWriteProject(path, p, engine::ModelFileLines));
    }

    // A console command on the site: its exit status, then standard output and standard error,
    // then the message boxes.
    std::string Cli(std::vector<std::string> args) {
        args.insert(args.begin(), "bermwise-cli");
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        const cli::Command commands[] = {cli::CheckCommand(), cli::CalcCommand(),
                                         cli::SeekCommand(), cli::PlotCommand()};
        const std::size_t boxes = disk.dialogs.messages.size();
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const int code = cli::RunCommandLine(commands, static_cast<int>(argv.size()), argv.data());
        std::string text = "exit " + std::to_string(code) + "\n" +
                           ::testing::internal::GetCapturedStdout() +
                           ::testing::internal::GetCapturedStderr();
        for (std::size_t i = boxes; i < disk.dialogs.messages.size(); ++i)
            text += disk.dialogs.messages[i].text + "\n";
        return text;
    }

    // A batch of the given settings bytes (one entry on the site unless they say otherwise):
    // its log's entry lines, in UTF-8.
    std::string Batch(const std::string& settingsBytes) {
        WriteBytes(disk.dir.File("batch.txt"), settingsBytes);
        EngineCalculation calculation;
        const StartUp started = Form_Load("-c " + disk.dir.File("batch.txt"), calculation);
        if (started.outcome != LoadOutcome::BatchDone) return "no log";
        std::string text;
        const std::vector<std::string> lines =
            bermwise::test::LinesOf(ReadBytes(disk.dir.File("bermwise.log")));
        for (std::size_t i = 1; i < lines.size(); ++i)
            text += disk.text.DecodeAnsi(lines[i]) + "\n";
        return text;
    }

    std::string Entry(const std::string& level) {
        return "iteration = 10\nallow = 0.05\nlevel = " + level + "\nkvfile = " + path + "\n";
    }

    // Whether the project file is still the one the row began with. (Call it after what it
    // judges, in a statement of its own: the operands of + are not ordered.)
    [[nodiscard]] std::string Kept(const std::string& before) const {
        return ReadBytes(path) == before ? "project kept\n" : "project written\n";
    }
};

// A layer of the example by number, for the rows that spoil a value.
project::ModelRecord& LayerOf(project::ProjectData& p, int layer) { return p.Layers.Models(layer); }

struct Row {
    const char* mistake;
    std::function<std::string(Site&)> gives;
    std::vector<std::string> shows;  // every one appears in what it gives
    std::vector<std::string> never;  // none of these does
};

TEST(BadInput, EveryMistakeOfTheTableAndWhatItNowGives) {
    const std::string fail = "    1   -1     0.000 ";
    const Row rows[] = {
        {"level = 3.0m, 3,0, full-width digits or empty in the batch settings",
         [](Site& s) {
             std::string text;
             for (const char* level : {"3.0m", "3,0", "\xEF\xBC\x93\xEF\xBC\x8E\xEF\xBC\x90", ""}) {
                 text += s.Batch(s.Entry(level));
                 text += s.Kept(s.example);
             }
             return text;
         },
         {fail + "目標標高の値が不正です。\nproject kept\n" + fail +
          "目標標高の値が不正です。\nproject kept\n" + fail +
          "目標標高の値が不正です。\nproject kept\n" + fail +
          "目標標高の値が不正です。\nproject kept\n"},
         {"正常終了"}},
        {"batch settings in UTF-8 with a byte order mark",
         [](Site& s) {
             std::string text = s.Batch("\xEF\xBB\xBF" + s.Entry("3.000"));
             return text + s.Kept(s.example);
         },
         {"    1    0 ", "正常終了しました。\n", "project written"},
         {"ファイルが設定されていません"}},
        {"batch settings in UTF-8 without a mark, with a Japanese path",
         [](Site& s) {
             const std::string folder = s.disk.dir.File("\xE7\x9B\x9B\xE5\x9C\x9F");  // 盛土
             std::filesystem::create_directory(std::filesystem::u8path(folder));
             const std::string path = folder + "/site.kvp";
             WriteNamed(path, s.example);
             std::string text =
                 s.Batch("iteration = 10\nallow = 0.05\nlevel = 3.000\nkvfile = " + path + "\n");
             return text + (ReadNamed(path) == s.example ? "project kept\n" : "project written\n");
         },
         {"    1    0 ", "正常終了しました。\n", "project written"},
         {"ﾌｧｲﾙが見つかりません"}},
        {"a target below the ground: -10 (into the sand) and -30 (below the profile at -22)",
         [](Site& s) {
             std::string text = s.Cli({"seek", s.path, "--target", "-10", "--max", "20"});
             text += s.Cli({"seek", s.path, "--target", "-30", "--max", "20"});
             return text + s.Kept(s.example);
         },
         // Every height that reaches either target leaves soil in tension: nothing written.
         {"exit 1\n有効応力が負になりました。\nexit 1\n有効応力が負になりました。\nproject kept"},
         {"exit 0"}},
        {"an excavation to crest -2.0 that leaves soil in tension",
         [](Site& s) {
             s.Edit([](project::ProjectData& p) { p.Process.Stages(2).Loads(1).Height = -2.0F; });
             return s.Cli({"calc", s.path});
         },
         {"exit 1\nEngineError=11001 ", "有効応力が負になりました。"},
         {"EngineError=0"}},
        {"a fill stage after the last day (0 days), and a stage of -60 days",
         [](Site& s) {
             s.Edit([](project::ProjectData& p) { p.Process.Stages(2).Days = 0; });
             std::string text = s.Cli({"check", s.path});
             s.Edit([](project::ProjectData& p) { p.Process.Stages(3).Days = -60; });
             return text + s.Cli({"check", s.path});
         },
         {"exit 0\ncode 0: 正常終了しました。\n警告: ステージ 2", "days = 0",
          "exit 1\ncode 7006: 施工日数の値が不正です。 ステージ 3", "days = -60"},
         {}},
        // A negative mv of a consolidating layer is refused (2001); that of a drainage layer,
        // which settles by it alone, calculates and is warned of.
        {"negative mv, e0 = 0, Cs > Cc, a drain wider than its spacing",
         [](Site& s) {
             s.Edit([](project::ProjectData& p) {
                 LayerOf(p, 1).E0 = 0;
                 LayerOf(p, 1).Cs = 1.0F;    // Cc is 0.9
                 LayerOf(p, 2).Mv = -5e-4F;  // the sand, a drainage layer
                 project::ModelRecord& dc = LayerOf(p, p.Layers.ModelCount);
                 dc.Drains = text::kTrue;
                 dc.DrainRadius = 2.0F;
                 dc.DrainPitch = 1.0F;
             });
             return s.Cli({"check", s.path});
         },
         {"exit 0\ncode 0: 正常終了しました。\n", "警告: 層 1", "e0 = 0", "cs = 1", "警告: 層 2",
          "mv = -0.0005", "警告: 層 4", "rad = 2"},
         {"exit 1"}},
        {"drains at a spacing ratio above 50",
         [](Site& s) {
             s.Edit([](project::ProjectData& p) {
                 project::ModelRecord& dc = LayerOf(p, p.Layers.ModelCount);
                 dc.Drains = text::kTrue;
                 dc.DrainRadius = 0.025F;
                 dc.DrainPitch = 3.0F;
             });
             return s.Cli({"check", s.path});
         },
         {"exit 0\n", "警告: 層 ", "50"},
         {"exit 1"}},
        {"a run refused because the project is read-only: the old result file stays",
         [](Site& s) {
             const std::string csv = s.disk.dir.File("site.csv");
             WriteBytes(csv, "the old result file\r\n");
             std::filesystem::permissions(s.path, std::filesystem::perms::owner_read);
             std::string text = s.Cli({"seek", s.path, "--target", "3"});
             return text + s.Kept(s.example) +
                    (ReadBytes(csv) == "the old result file\r\n" ? "csv kept\n" : "csv written\n");
         },
         {"exit 1\n", "ﾌｧｲﾙに書き込めません。", "project kept", "csv kept"},
         {}},
        {"a layer whose top lies above the layer over it; a permeability of 0",
         [](Site& s) {
             s.Edit([](project::ProjectData& p) {
                 LayerOf(p, 2).TopElevation = 1.0F;
                 LayerOf(p, 1).Cvc = 0;
             });
             return s.Cli({"check", s.path});
         },
         {"exit 1\n", "標高の値が不正です。 層 2", "upper = 1", "層 1", "cvc = 0"},
         {}},
        {"half of a project file",
         [](Site& s) {
             WriteBytes(s.path, s.example.substr(0, s.example.find("[PROCESS]") + 4));
             return s.Cli({"check", s.path});
         },
         {"exit 1\ncode 7005: 計算ステップがありません。 [process]"},
         {"正常終了"}},
        {"--target abc",
         [](Site& s) {
             return s.Cli({"seek", s.path, "--target", "abc"});
         },
         {"引数が不正です。", "値を数に変換できません: --target = abc",
          "使い方: bermwise-cli seek"},
         {"Could not convert"}},
        {"plot --out naming a folder that does not exist",
         [](Site& s) {
             const std::string folder = s.disk.dir.File("charts/new");
             std::string text = s.Cli({"calc", s.path, "--write"});
             text += s.Cli({"plot", s.path, "--chart", "surface", "--out", folder});
             return text + (std::filesystem::exists(folder + "/site-surface.svg") ? "drawn\n"
                                                                                  : "not drawn\n");
         },
         {"site-surface.svg\n", "drawn\n"},
         {"ﾌｧｲﾙに書き込めません", "not drawn"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mistake);
        Site site;
        const std::string gives = row.gives(site);
        for (const std::string& shown : row.shows)
            EXPECT_NE(gives.find(shown), std::string::npos) << shown << "\nin:\n" << gives;
        for (const std::string& absent : row.never)
            EXPECT_EQ(gives.find(absent), std::string::npos) << absent << "\nin:\n" << gives;
    }
}

}  // namespace
}  // namespace bermwise::shell
