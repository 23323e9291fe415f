// tests/shell/window_presenter_test.cpp - the window's behaviour over a fake view: the boxes,
// the start command with its progress and result list, and every way it can fail.
#include "shell/window_presenter.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bermwise_version.h"
#include "engine/io/engine_io.h"
#include "plot/chart.h"
#include "plot/svg_writer.h"
#include "project/project.h"
#include "shell/messages.h"
#include "shell/startup.h"
#include "tests/shell/scripted_calculation.h"
#include "tests/support/fakes.h"

namespace bermwise::platform {
void PrintTo(const MainViewRow& row, std::ostream* out) {
    *out << '{' << row.caption << ", " << row.value << ", " << row.icon << '}';
}
}  // namespace bermwise::platform

namespace bermwise::shell {
namespace {

using platform::MainViewRow;
using platform::MessageIcon;
using test::FakeDialogs;
using test::FakePlatform;
using test::Outcome;
using test::ProjectText;
using test::ScriptedCalculation;
using test::WriteFault;

// The window as the presenter left it, and what it was told in which state.
class FakeView final : public platform::MainView {
public:
    std::array<std::string, 3> boxes{"20.000", "0.100", "10"};
    std::optional<int> selected;  // the box whose whole text is selected
    std::optional<int> focused;
    std::array<std::string, 2> toolTips;
    std::string itemHeading;
    std::string valueHeading;
    std::vector<MainViewRow> rows;
    int progressMinimum = 0;
    int progressMaximum = 100;
    int progressValue = 0;
    bool buttonsEnabled = true;
    bool graphEnabled = true;             // the presenter must disable it as the window opens
    std::vector<bool> graphWhilePainted;  // at each Repaint
    std::vector<std::vector<std::string>> chartWindows;  // the SVG of what each ShowCharts showed
    std::vector<std::vector<std::string>> chartNames;    // and the names of those charts
    std::vector<platform::FigureRow> figures;            // what the last ShowCharts showed
    std::optional<std::string> reportPath;  // the save dialog's answer (nullopt: cancelled)
    std::vector<std::string> reportAsked;   // the names the save dialog offered
    bool waiting = false;
    bool closed = false;
    int calls = 0;  // of the methods that change what the window shows

    struct Painted {
        int progress;
        bool waiting;
        bool buttonsEnabled;
        bool operator==(const Painted&) const = default;
    };
    std::vector<Painted> painted;  // at each Repaint
    bool failOnRepaint = false;    // a run-time failure inside the start command

    std::string txtLev(int index) override { return boxes.at(static_cast<std::size_t>(index)); }
    void SetTxtLev(int index, const std::string& text) override {
        ++calls;
        boxes.at(static_cast<std::size_t>(index)) = text;
        if (selected == index) selected.reset();
    }
    void SelectAll(int index) override {
        ++calls;
        selected = index;
    }
    void FocusTxtLev(int index) override {
        ++calls;
        focused = index;
    }
    void SetToolTip(int index, const std::string& text) override {
        ++calls;
        toolTips.at(static_cast<std::size_t>(index)) = text;
    }
    void SetListColumns(const std::string& item, const std::string& value) override {
        ++calls;
        itemHeading = item;
        valueHeading = value;
    }
    void SetListRows(std::span<const MainViewRow> shown) override {
        ++calls;
        rows.assign(shown.begin(), shown.end());
    }
    void SetProgressRange(int minimum, int maximum) override {
        ++calls;
        EXPECT_LT(minimum, maximum) << "an empty range";
        progressMinimum = minimum;
        progressMaximum = maximum;
    }
    void SetProgressValue(int value) override {
        ++calls;
        EXPECT_GE(value, progressMinimum);
        EXPECT_LE(value, progressMaximum);
        progressValue = value;
    }
    void SetButtonsEnabled(bool enabled) override {
        ++calls;
        buttonsEnabled = enabled;
    }
    void SetWaitCursor(bool wait) override {
        ++calls;
        waiting = wait;
    }
    void SetGraphEnabled(bool enabled) override {
        ++calls;
        graphEnabled = enabled;
    }
    void ShowCharts(std::span<const platform::ChartSheet> charts,
                    std::span<const platform::FigureRow> shownFigures) override {
        ++calls;
        figures.assign(shownFigures.begin(), shownFigures.end());
        chartWindows.emplace_back();
        chartNames.emplace_back();
        for (const platform::ChartSheet& chart : charts) {
            // The picture the window paints is the one the SVG was written from.
            EXPECT_EQ(chart.svg, plot::SvgDocument(chart.picture, plot::kChartFonts));
            chartWindows.back().push_back(chart.svg);
            chartNames.back().push_back(chart.name);
        }
    }
    std::optional<std::string> ChooseReportPath(const std::string& suggested) override {
        reportAsked.push_back(suggested);
        return reportPath;
    }
    void Repaint() override {
        painted.push_back({progressValue, waiting, buttonsEnabled});
        graphWhilePainted.push_back(graphEnabled);
        if (failOnRepaint) throw std::runtime_error("paint failed");
    }
    void Close() override {
        ++calls;
        closed = true;
    }
};

constexpr char kPath[] = "/w/site.kvp";
const std::string kSite = ProjectText("[bank]\ngt=18\nh=2.0");

// The entry of a window started with "-a" on kPath.
EntrySetting StartedEntry(Calculation& calculation) {
    const StartUp started = Form_Load(std::string("-a ") + kPath, calculation);
    EXPECT_EQ(started.outcome, LoadOutcome::WindowReady);
    return started.settings.entries.Count() == 1 ? started.settings.entries(1) : EntrySetting{};
}

// One window on one project file: started with "-a", its presenter and the view.
struct Window {
    FakePlatform os;
    ScriptedCalculation calculation;
    FakeView view;
    MainPresenter presenter{view, StartedEntry(calculation), calculation};

    explicit Window(std::initializer_list<Outcome> script, const std::string& fileText = kSite)
        : calculation(script) {
        calculation.Watch(1, 1);
        if (!fileText.empty()) os.text.Put(kPath, fileText);
    }
    void Start(const char* target, const char* allowedError, const char* maximum) {
        view.boxes = {target, allowedError, maximum};
        presenter.Command1_Click(0);
    }
    // The fill height the file on disk now holds.
    float WrittenHeight() {
        project::ProjectData written;
        EXPECT_TRUE(project::ReadProject(kPath, written, false));
        return written.Process.Stages(1).Loads(1).Height;
    }
    // Idle again: normal pointer, both buttons enabled.
    void ExpectIdle() const {
        EXPECT_FALSE(view.waiting);
        EXPECT_TRUE(view.buttonsEnabled);
    }
};

// A file's text as the fake file system gives it back.
std::string AsStored(const std::string& text) {
    test::FakeTextFiles files;
    files.Put(kPath, text);
    return files.Text(kPath);
}

FakeDialogs::Message Error(const std::string& text) {
    return {kMessageTitle, text, MessageIcon::Error};
}

TEST(MainPresenterText, EachKindHasItsForm) {
    const struct {
        const char* kind;
        const char* typed;
        const char* shown;
    } cases[] = {
        {"f", "20", "20.000"},
        {"F", "0.1", "0.100"},         // the kind in either case
        {"d", "1.234567", "1.23457"},  // FormatReal's two extra decimals
        {"e", "12345", "1.2345E4"},    // and its exponent form
        {"f", "abc", "0.000"},         // no number is 0
        {"f", " 1 2.5x", "12.500"},    // blanks ignored, the first other character ends it
        {"i", "5.5", "6"},             // halves to the even neighbour
        {"i", "4.5", "4"},
        {"N", "-2.5", "-2"},
        {"l", "-7.6", "-8"},
        {"i", "2147483647", "2147483647"},
        {"i", "-2147483648", "-2147483648"},
        // Beyond the 32-bit integer range the box keeps what was typed.
        {"i", "2147483647.5", "2147483647.5"},
        {"i", "-3e9", "-3e9"},
        {"i", "1e999", "1e999"},
        // Beyond the 64-bit float range likewise; a large finite number has its exponent form.
        {"f", "1e999", "1e999"},
        {"f", "-1e999", "-1e999"},
        {"f", "1e300", "1.000E300"},
        // Any other kind leaves the text alone.
        {"s", "20", "20"},
        {"", "abc", "abc"},
        {"fi", "20", "20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.typed);
        EXPECT_EQ(NormalizedText(c.kind, c.typed), c.shown);
    }
}

TEST(MainPresenter, LeavingABoxRewritesItInItsOwnForm) {
    const struct {
        int box;
        const char* typed;
        const char* shown;
    } cases[] = {
        {0, "20", "20.000"}, {0, "12.3456789", "12.34568"},
        {1, "abc", "0.000"}, {1, ".05", "0.050"},
        {2, "5.5", "6"},     {2, "4.5", "4"},
        {2, "10.000", "10"}, {2, "99999999999", "99999999999"},  // the window stays usable
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Window window({});
        window.view.boxes[static_cast<std::size_t>(c.box)] = c.typed;
        window.presenter.txtLev_LostFocus(c.box);
        for (int box = 0; box < 3; ++box) {
            const auto i = static_cast<std::size_t>(box);
            EXPECT_EQ(window.view.boxes[i], box == c.box ? c.shown : FakeView().boxes[i]);
        }
    }
}

TEST(MainPresenter, OpensWithTheListTipsAndTheTargetSelected) {
    Window window({});
    window.presenter.PrepareWindow();
    EXPECT_EQ(window.view.itemHeading, "項目");
    EXPECT_EQ(window.view.valueHeading, "値");
    EXPECT_EQ(window.view.toolTips[0], "計算開始");
    EXPECT_EQ(window.view.toolTips[1], "bermwiseの終了");
    EXPECT_EQ(window.view.focused, 0);
    EXPECT_EQ(window.view.selected, 0);
    EXPECT_TRUE(window.view.rows.empty());
}

TEST(MainPresenter, EnteringABoxSelectsItsWholeText) {
    for (int box = 0; box < 3; ++box) {
        Window window({});
        window.presenter.txtLev_GotFocus(box);
        EXPECT_EQ(window.view.selected, box);
    }
}

TEST(MainPresenter, CloseEndsTheWindowAndSavesNothing) {
    Window window({});
    window.presenter.Command1_Click(1);
    EXPECT_TRUE(window.view.closed);
    EXPECT_TRUE(window.calculation.runs.empty());
    EXPECT_TRUE(window.os.text.committed.empty());
    EXPECT_TRUE(window.os.dialogs.messages.empty());
}

TEST(MainPresenter, StartConvergingAtTheSecondCalculation) {
    Window window({{0, 12.5}, {0, 12.02}});
    window.Start("12", "0.05", "10");

    ASSERT_EQ(window.calculation.runs.size(), 2U);
    EXPECT_FLOAT_EQ(window.calculation.runs[0].height, 2.0F);
    EXPECT_FLOAT_EQ(window.calculation.runs[1].height, 1.5F);  // shifted by 12 - 12.5
    EXPECT_EQ(window.calculation.runs[0].csvPath, "/w/site.csv");

    const std::vector<MainViewRow> expected = {
        {"入力層厚", "1.500", "file"}, {"ステージ", "1", "file"},
        {"誤差", "0.020", "success"},  {"目標標高", "12.020", "standard"},
        {"沈下量", "-", "standard"},  // the scripted calculation leaves no result steps
        {"計算回数", "2", "standard"},
    };
    EXPECT_EQ(window.view.rows, expected);
    EXPECT_EQ(window.view.progressMinimum, 0);
    EXPECT_EQ(window.view.progressMaximum, 10);
    EXPECT_EQ(window.view.progressValue, 10);
    // Busy from the first paint on; painted again after the calculation that did not converge.
    const std::vector<FakeView::Painted> painted = {{0, true, false}, {1, true, false}};
    EXPECT_EQ(window.view.painted, painted);
    window.ExpectIdle();
    EXPECT_TRUE(window.os.dialogs.messages.empty());
    EXPECT_EQ(window.os.text.committed, std::vector<std::string>{kPath});
    EXPECT_FLOAT_EQ(window.WrittenHeight(), 1.5F);
}

// The site with the results of an earlier calculation: two output steps on two elements.
const std::string kSiteWithResults =
    kSite +
    "[result]\ndivlay={0,1,5,1,0,1}\nitem={a,0,b,1,c,1,d,1,e,1,f,1,g,1,h,1}\n"
    "[step]\ntime=50\ndisp=-0.1\nbk=11.9\nbkh=2\nvalues={-0.1,0,0,1,1,10,12,0,0,0,0,1,1,20,22,0}\n"
    "[step]\ntime=100\ndisp=-0.2\nbk=11.8\nbkh=2\nvalues={-0.2,0,0,0,0,10,12,0,0,0,0,0,0,20,22,0}"
    "\n";

TEST(MainPresenter, GraphOpensTheChartsOfTheLastRunWithResults) {
    Window window({{0, 12.02}, {0, 12.02}, {2001, 11.0}}, kSiteWithResults);
    window.presenter.PrepareWindow();
    EXPECT_FALSE(window.view.graphEnabled) << "no run yet";
    window.presenter.cmdGraph_Click();
    EXPECT_TRUE(window.view.chartWindows.empty());

    window.Start("12", "0.05", "10");
    EXPECT_EQ(window.view.graphWhilePainted, std::vector<bool>{false}) << "disabled while busy";
    EXPECT_TRUE(window.view.graphEnabled);
    window.presenter.cmdGraph_Click();
    ASSERT_EQ(window.view.chartWindows.size(), 1U);
    const std::vector<std::string>& charts = window.view.chartWindows[0];
    ASSERT_EQ(charts.size(), 2U);
    EXPECT_NE(charts[0].find(">地表面の沈下量と経過時間</text>"), std::string::npos);
    EXPECT_NE(charts[1].find(">地表面標高と盛土厚</text>"), std::string::npos);
    EXPECT_NE(charts[1].find(">目標標高 12 m</text>"), std::string::npos) << "the run's target";
    EXPECT_EQ(window.view.chartNames[0], (std::vector<std::string>{"settlement", "surface"}));
    for (const std::string& chart : charts) {
        // The title block: the project's file and the program with its version.
        EXPECT_NE(chart.find(">site.kvp</text>"), std::string::npos);
        EXPECT_NE(chart.find(">bermwise " BERMWISE_VERSION_TEXT "</text>"), std::string::npos);
    }

    // Another run: the target moves with it.
    window.Start("12.02", "0.05", "10");
    window.presenter.cmdGraph_Click();
    ASSERT_EQ(window.view.chartWindows.size(), 2U);
    EXPECT_NE(window.view.chartWindows[1][1].find(">目標標高 12.02 m</text>"), std::string::npos);

    // A failed run keeps the charts of the last one, as the list keeps its rows.
    window.Start("13", "0.05", "10");
    ASSERT_EQ(window.os.dialogs.messages.size(), 1U);
    EXPECT_TRUE(window.view.graphEnabled);
    window.presenter.cmdGraph_Click();
    ASSERT_EQ(window.view.chartWindows.size(), 3U);
    EXPECT_EQ(window.view.chartWindows[2], window.view.chartWindows[1]);
}

// The number at the start of a figure's value ("0.3600 m").
double FigureNumber(const std::vector<platform::FigureRow>& figures, const std::string& caption) {
    for (const platform::FigureRow& row : figures) {
        if (row.caption == caption) return std::stod(row.value);
    }
    ADD_FAILURE() << "no figure " << caption;
    return 0;
}

TEST(MainPresenter, TheChartWindowShowsTheDesignFiguresOfTheRun) {
    Window window({{0, 12.02}}, kSiteWithResults);
    window.presenter.PrepareWindow();
    window.Start("12", "0.05", "10");
    window.presenter.cmdGraph_Click();
    const std::vector<platform::FigureRow>& figures = window.view.figures;
    ASSERT_GE(figures.size(), 8U);
    std::vector<std::string> captions;
    for (const platform::FigureRow& row : figures) captions.push_back(row.caption);
    EXPECT_EQ(captions,
              (std::vector<std::string>{"最終沈下量", "t50 (圧密度 50 %)", "t90 (圧密度 90 %)",
                                        "t95 (圧密度 95 %)", "残留沈下量 1年", "残留沈下量 3年",
                                        "残留沈下量 10年 (指定)", "残留沈下量 30年"}));
    // 10 m of clay of mv 0.001 m²/kN under 2 m of fill at 18 kN/m³: mv H q = 0.36 m, from the
    // engine's own calculation of the project in memory (the scripted one only seeks).
    EXPECT_NEAR(FigureNumber(figures, "最終沈下量"), 0.36, 0.36 * 0.01);
    EXPECT_EQ(figures[0].value.substr(figures[0].value.size() - 2), " m");
    EXPECT_EQ(figures[1].value.substr(figures[1].value.size() - 4), " 日");
}

TEST(MainPresenter, TheReportIsSavedWhereTheUserChooses) {
    Window window({{0, 12.5}, {0, 12.02}}, kSiteWithResults);
    window.presenter.PrepareWindow();
    window.presenter.cmdReport_Click();
    EXPECT_TRUE(window.view.reportAsked.empty()) << "no run, no report";

    window.Start("12", "0.05", "10");
    const std::string path = "/w/out/site-report.html";
    window.view.reportPath = path;
    window.presenter.cmdReport_Click();
    EXPECT_EQ(window.view.reportAsked, std::vector<std::string>{"site-report.html"});
    const std::string html = window.os.text.Utf8(path);
    // The run's seek (the height corrected once by the full difference), its target, its
    // design figures and every chart there is.
    for (const char* shown :
         {"<td>1.500 m (ステージ 1)</td>", "<td>12.000 m</td>", "<td>12.020 m</td>",
          "<td>収束</td>", "<td>site.kvp</td>", "残留沈下量 10年 (指定)"}) {
        EXPECT_NE(html.find(shown), std::string::npos) << shown;
    }
    std::size_t figures = 0;
    for (std::size_t at = html.find("<figure>"); at != std::string::npos;
         at = html.find("<figure>", at + 1))
        ++figures;
    EXPECT_EQ(figures, std::size(plot::kAllCharts));
    // The charts of every step too, from the design figures' calculation.
    EXPECT_EQ(html.find("結果がありません。"), std::string::npos);
    EXPECT_TRUE(window.os.dialogs.messages.empty());

    // Cancelled: nothing more is written.
    const std::vector<std::string> committed = window.os.text.committed;
    window.view.reportPath.reset();
    window.presenter.cmdReport_Click();
    EXPECT_EQ(window.os.text.committed, committed);

    // A file that cannot be written is said, and the old one stays.
    window.view.reportPath = path;
    window.os.text.Fail(WriteFault::CannotCreate, path);
    window.presenter.cmdReport_Click();
    EXPECT_EQ(window.os.text.committed, committed);
    EXPECT_EQ(window.os.dialogs.messages,
              std::vector<FakeDialogs::Message>{Error("ﾌｧｲﾙに書き込めません。: " + path)});
    EXPECT_EQ(window.os.text.Utf8(path), html);
}

TEST(MainPresenter, GraphStaysDisabledAfterARunWithoutResults) {
    Window window({{0, 12.02}});
    window.presenter.PrepareWindow();
    window.Start("12", "0.05", "10");
    ASSERT_EQ(window.view.rows.size(), 6U);
    EXPECT_FALSE(window.view.graphEnabled);
    window.presenter.cmdGraph_Click();
    EXPECT_TRUE(window.view.chartWindows.empty());
}

TEST(MainPresenter, StartWithoutConvergenceFillsTheBarAndShowsTheError) {
    Window window({{0, 12.5}, {0, 12.2}});
    window.Start("12.000", "0.100", "2");
    ASSERT_EQ(window.calculation.runs.size(), 2U);
    EXPECT_EQ(window.view.progressMaximum, 2);
    EXPECT_EQ(window.view.progressValue, 2);
    ASSERT_EQ(window.view.rows.size(), 6U);
    EXPECT_EQ(window.view.rows[0].value, "1.300");  // corrected after the last calculation
    EXPECT_EQ(window.view.rows[2], (MainViewRow{"誤差", "0.200", "error"}));
    EXPECT_EQ(window.view.rows[5].value, "2");
    window.ExpectIdle();
    EXPECT_FLOAT_EQ(window.WrittenHeight(), 1.3F);
}

TEST(MainPresenter, NoCalculationLeavesAnEmptyBar) {
    for (const char* maximum : {"0", "-4", "abc"}) {
        SCOPED_TRACE(maximum);
        Window window({});
        window.Start("12.000", "0.100", maximum);
        EXPECT_TRUE(window.calculation.runs.empty());
        EXPECT_EQ(window.view.progressMinimum, 0);
        EXPECT_EQ(window.view.progressMaximum, 1);
        EXPECT_EQ(window.view.progressValue, 0);
        ASSERT_EQ(window.view.rows.size(), 6U);
        EXPECT_EQ(window.view.rows[0].value, "2.000");
        EXPECT_EQ(window.view.rows[5].value, "0");
        window.ExpectIdle();
        // Written back as it was read.
        EXPECT_EQ(window.os.text.committed, std::vector<std::string>{kPath});
        EXPECT_FLOAT_EQ(window.WrittenHeight(), 2.0F);
    }
}

TEST(MainPresenter, ARunWithoutACalculationShowsTheLastCalculatedSurface) {
    Window window({{0, 12.5}, {0, 12.02}});
    window.Start("12", "0.05", "10");
    ASSERT_EQ(window.view.rows.size(), 6U);
    EXPECT_EQ(window.view.rows[3].value, "12.020");

    // The second run calculates nothing: its list has the surface of the first run's last
    // calculation, against the target of the second.
    window.Start("12.5", "0.05", "0");
    EXPECT_EQ(window.calculation.runs.size(), 2U);
    ASSERT_EQ(window.view.rows.size(), 6U);
    EXPECT_EQ(window.view.rows[2], (MainViewRow{"誤差", "-0.480", "error"}));
    EXPECT_EQ(window.view.rows[3].value, "12.020");
    EXPECT_EQ(window.view.rows[5].value, "0");
}

TEST(MainPresenter, TheLargestMaximumIsTaken) {
    Window window({{0, 12.0}});
    window.Start("12", "0.1", "32767");
    EXPECT_EQ(window.calculation.runs.size(), 1U);
    EXPECT_EQ(window.view.progressMaximum, 32767);
    EXPECT_EQ(window.view.progressValue, 32767);
    EXPECT_EQ(window.presenter.Seeking().maxIterations, 32767);
}

TEST(MainPresenter, ANumberItsSettingCannotHoldChangesNothing) {
    const struct {
        const char* target;
        const char* allowedError;
        const char* maximum;
    } cases[] = {
        {"12", "0.1", "32768"},                             // beyond a 16-bit integer
        {"12", "0.1", "-32769"}, {"12", "0.1", "32767.5"},  // rounds to 32768
        {"1e39", "0.1", "10"},                              // beyond a 32-bit float
        {"12", "-1e39", "10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " " + c.allowedError + " " + c.maximum);
        Window window({});
        window.Start(c.target, c.allowedError, c.maximum);
        EXPECT_EQ(window.view.calls, 0);
        EXPECT_TRUE(window.view.painted.empty());
        EXPECT_TRUE(window.calculation.runs.empty());
        EXPECT_TRUE(window.os.dialogs.messages.empty());
        EXPECT_TRUE(window.os.text.committed.empty());
        EXPECT_EQ(window.presenter.Seeking().maxIterations, 0);
        EXPECT_EQ(window.presenter.Seeking().allowedError, 0.0F);
        EXPECT_EQ(window.presenter.Entry().target, 0.0F);
        EXPECT_EQ(window.os.text.Text(kPath), AsStored(kSite));
    }
}

TEST(MainPresenter, AProjectThatCannotBeRunIsReportedBeforeTheWindowGetsBusy) {
    const struct {
        const char* name;
        std::string fileText;  // "" for no file
        std::vector<FakeDialogs::Message> messages;
    } cases[] = {
        {"missing", "", {Error(kProjectNotFound)}},
        // The reader's own message first, then the window's.
        {"rejected by the reader",
         "kvp12#\n[property]\ngw=9.8\n",
         {{project::kProgramTitle,
           "ﾌｧｲﾙの形式が不正です。\n先頭 = \"kvp12\" (KVP12 で始まる必要があります)",
           MessageIcon::Error},
          Error(kProjectInvalid)}},
        {"only a water head", ProjectText("[head]\nlayer=1\nh=3"), {Error(kNoFillLoad)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Window window({}, c.fileText);
        window.Start("12", "0.1", "10");
        EXPECT_EQ(window.os.dialogs.messages, c.messages);
        EXPECT_TRUE(window.calculation.runs.empty());
        EXPECT_TRUE(window.view.painted.empty());  // never busy
        EXPECT_TRUE(window.view.rows.empty());
        window.ExpectIdle();
        EXPECT_TRUE(window.os.text.committed.empty());
        EXPECT_EQ(window.calculation.EngineError(), kShellFailure);
    }
}

TEST(MainPresenter, AnEngineFailureKeepsTheListAndTheFile) {
    for (int failing : {1, 2}) {  // in the first or in a later calculation of the second run
        SCOPED_TRACE(failing);
        Window window(
            failing == 1
                ? std::initializer_list<Outcome>{{0, 12.5}, {0, 12.02}, {2001, 11.0}}
                : std::initializer_list<Outcome>{{0, 12.5}, {0, 12.02}, {0, 12.4}, {2001, 11.0}});
        window.Start("12", "0.05", "10");
        const std::vector<MainViewRow> before = window.view.rows;
        const std::string fileBefore = window.os.text.Text(kPath);
        ASSERT_EQ(before.size(), 6U);

        window.Start("12", "0.05", "10");
        EXPECT_EQ(window.os.dialogs.messages,
                  std::vector<FakeDialogs::Message>{Error(engine::ErrorMessage(2001))});
        EXPECT_EQ(window.view.rows, before);
        window.ExpectIdle();
        EXPECT_EQ(window.os.text.committed.size(), 1U);  // only the first run wrote
        EXPECT_EQ(window.os.text.Text(kPath), fileBefore);
    }
}

// The engine's own refusal of a value: its message as the host words it, and below it which
// value and where, for the person at the window. The file stays as it was.
TEST(MainPresenter, AnInputFaultShowsItsPlaceBelowTheMessage) {
    FakePlatform os;
    std::string text = kSite;
    text.replace(text.find("cv=100"), 6, "cv=0");
    os.text.Put(kPath, text);
    EngineCalculation calculation;
    FakeView view;
    MainPresenter presenter{view, StartedEntry(calculation), calculation};
    view.boxes = {"12", "0.05", "10"};
    presenter.Command1_Click(0);
    EXPECT_EQ(os.dialogs.messages,
              std::vector<FakeDialogs::Message>{
                  Error("Cvの値が不正です。\n層 1 (clay): cv = 0 (0 より大きい値が必要です)")});
    EXPECT_TRUE(os.text.committed.empty());
    EXPECT_EQ(os.text.Text(kPath), AsStored(text));
}

TEST(MainPresenter, AProjectThatCannotBeStoredIsAFailure) {
    Window window({{0, 12.02}, {0, 12.5}, {0, 12.0}});
    window.Start("12", "0.05", "10");
    const std::vector<MainViewRow> before = window.view.rows;
    ASSERT_EQ(before.size(), 6U);
    const std::string fileBefore = window.os.text.Text(kPath);

    window.os.text.Fail(WriteFault::RenameRefused, kPath);
    window.Start("12", "0.05", "10");
    EXPECT_EQ(window.os.dialogs.messages,
              std::vector<FakeDialogs::Message>{Error(kProjectNotWritten)});
    EXPECT_EQ(window.view.rows, before);  // the outcome that did not reach the file is not shown
    window.ExpectIdle();
    EXPECT_EQ(window.os.text.Text(kPath), fileBefore);
}

TEST(MainPresenter, AProjectInUseElsewhereIsAFailureThatTouchesNothing) {
    // A batch holds the project: the window waits a moment, then says so before it gets busy.
    // And a project saved by the host during the calculations is not overwritten.
    for (const bool heldByAnotherRun : {true, false}) {
        SCOPED_TRACE(heldByAnotherRun ? "held by another run" : "changed meanwhile");
        Window window({{0, 12.5}, {0, 12.02}});
        const std::string theirs = ProjectText("[bank]\ngt=18\nh=7.0");
        int stamps = 0;
        if (heldByAnotherRun) {
            window.os.locks.busy = {kPath};
        } else {
            window.os.locks.beforeStamp = [&](const std::string&) {
                if (++stamps == 2) window.os.text.Put(kPath, theirs);
            };
        }
        const std::string fileBefore = window.os.text.Text(kPath);
        window.Start("12", "0.05", "10");
        EXPECT_EQ(window.os.dialogs.messages, std::vector<FakeDialogs::Message>{Error(kFileInUse)});
        EXPECT_TRUE(window.view.rows.empty());
        window.ExpectIdle();
        EXPECT_TRUE(window.os.text.committed.empty());
        if (heldByAnotherRun) {
            EXPECT_EQ(window.os.text.Text(kPath), fileBefore);
        } else {
            project::ProjectData kept;
            ASSERT_TRUE(project::ReadProject(kPath, kept, false));
            EXPECT_FLOAT_EQ(kept.Process.Stages(1).Loads(1).Height, 7.0F);
        }
        EXPECT_EQ(window.calculation.runs.size(), heldByAnotherRun ? 0U : 2U);
    }
}

TEST(MainPresenter, ARunTimeFailureEndsTheCommandWithoutAMessage) {
    Window window({});
    window.view.failOnRepaint = true;  // at the first paint, before any calculation
    window.Start("12", "0.05", "10");
    EXPECT_EQ(window.view.painted.size(), 1U);
    EXPECT_TRUE(window.calculation.runs.empty());
    window.ExpectIdle();
    EXPECT_TRUE(window.os.dialogs.messages.empty());
    EXPECT_TRUE(window.os.text.committed.empty());
    EXPECT_TRUE(window.view.rows.empty());
}

TEST(MainPresenter, PressingStartAgainContinuesFromTheWrittenProject) {
    Window window({{0, 12.5}, {0, 12.02}, {0, 11.97}});
    window.Start("12", "0.05", "10");
    window.Start("12", "0.05", "10");

    ASSERT_EQ(window.calculation.runs.size(), 3U);
    // The second run read the file again: it starts from the height the first one wrote.
    EXPECT_FLOAT_EQ(window.calculation.runs[2].height, 1.5F);
    EXPECT_EQ(window.view.rows[5].value, "1");
    EXPECT_EQ(window.view.rows[2], (MainViewRow{"誤差", "-0.030", "success"}));
    EXPECT_EQ(window.os.text.committed, (std::vector<std::string>{kPath, kPath}));
    EXPECT_FLOAT_EQ(window.WrittenHeight(), 1.5F);
}

TEST(MainPresenter, TheStartReadsTheBoxesAsTyped) {
    // Enter from a box starts without leaving it: the text is read as it stands.
    Window window({{0, static_cast<double>(11.7F)}});  // exactly on the target: converged
    window.Start(" 11.7x", "abc", "3.5");
    EXPECT_FLOAT_EQ(window.presenter.Entry().target, 11.7F);
    EXPECT_EQ(window.presenter.Seeking().allowedError, 0.0F);
    EXPECT_EQ(window.presenter.Seeking().maxIterations, 4);
    EXPECT_EQ(window.view.boxes[0], " 11.7x");  // the boxes are not rewritten
}

}  // namespace
}  // namespace bermwise::shell
