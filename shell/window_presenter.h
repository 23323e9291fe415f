// shell/window_presenter.h - what the add-in window does: the boxes, the start command, the
// result list. The presenter works on the abstract view of platform/main_view.h, so every
// behaviour of the window is tested with a fake view and no display.
//
// The engineer types a target elevation, an allowed error and a maximum number of
// calculations, and presses start: the project named on the command line is read, calculated,
// corrected and recalculated until the surface is within the allowed error of the target, the
// outcome fills the list, and the corrected project is written back. Every failure is a message
// box titled "BermWise" with the error icon (through platform::Ui(), like the project reader's
// own message, so that the two appear in the order they are raised); the file is then left as
// it was and the list keeps the outcome of the previous run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dialogs.h"
#include "platform/main_view.h"
#include "project/project.h"
#include "report/report.h"
#include "shell/calculation.h"
#include "shell/entry_run.h"
#include "shell/fill_load.h"
#include "shell/run_settings.h"
#include "text/number_text.h"

namespace bermwise::shell {

/// Headings of the result list's two columns.
inline constexpr char kItemHeading[] = "項目";
inline constexpr char kValueHeading[] = "値";
/// Tool tips of the start and the close button; the close button's is the program's title
/// followed by this ("bermwiseの終了": end of bermwise).
inline constexpr char kStartToolTip[] = "計算開始";
inline constexpr char kCloseToolTipAfterTitle[] = "の終了";

/// The number of each box, and the kind of number it holds (see NormalizeField).
inline constexpr int kTargetBox = 0;
inline constexpr int kAllowedErrorBox = 1;
inline constexpr int kMaximumBox = 2;

/// The text a box shows after it was left: for kind "n", "i" or "l" (any case) the number read
/// from text (text::NumericValue) rounded to the nearest 32-bit integer, halves to the even
/// neighbour, in plain decimal digits with "-" when negative; for "f", "d" or "e"
/// FormatReal(number, 3, true) ("20" -> "20.000", "abc" -> "0.000"). Any other kind, and a
/// number its form cannot hold (beyond the 32-bit integer range, or too large for a 64-bit
/// float), gives text unchanged, so the engineer sees what was typed.
[[nodiscard]] std::string NormalizedText(std::string_view kind, std::string_view text);

class MainPresenter final : public platform::MainViewEvents {
public:
    /// The window of entry, the one entry of the "-a" path of Form_Load; its target and the seek
    /// settings come from the boxes at every start. view and calculation must outlive the
    /// presenter, which is the view's MainViewEvents.
    MainPresenter(platform::MainView& view, EntrySetting entry, Calculation& calculation)
        : view_(view), calculation_(calculation), entry_(std::move(entry)) {}

    /// The rest of the window's load, before it is shown: the list's columns ("項目", "値"),
    /// the buttons' tool tips, the focus in the target box with its text selected, and グラフ
    /// disabled until a run has results.
    void PrepareWindow();

    /// Selects the whole text of the box.
    void txtLev_GotFocus(int index) override;
    /// Rewrites the box in its own form: the maximum as an integer ("i"), the other two with
    /// three decimals ("f").
    void txtLev_LostFocus(int index) override;
    /// 0: the start command; 1: closes the window (nothing is saved).
    void Command1_Click(int index) override;
    /// Opens the chart window with the settlement and the surface chart of the last run that
    /// ended with results (the target elevation of that run drawn as a line), and beside them
    /// the design figures of that run's project (report::DesignFigureRows, residual settlement
    /// over ten years marked; calculated in memory the first time they are shown). A design
    /// calculation that faults shows one row "設計値" with the engine's message.
    void cmdGraph_Click() override;
    /// Saves the report of the last run that ended with results (report::ReportHtml: its
    /// project, its seek, the design figures and every chart) where the user chooses
    /// (MainView::ChooseReportPath, offering "<project name>-report.html"), replaced whole
    /// through the platform. Nothing happens when the user cancels or before such a run; a
    /// design calculation that faults, or a file that cannot be written ("ﾌｧｲﾙに書き込めませ
    /// ん。: <path>"), is an error message and writes nothing.
    void cmdReport_Click() override;

    /// Replaces the text of box index by NormalizedText(kind, its text).
    void NormalizeField(std::string_view kind, int index);

    /// The entry as the last start read it from the boxes (before any start: its target 0).
    [[nodiscard]] const EntrySetting& Entry() const noexcept { return entry_; }
    /// The seek settings the last start read from the boxes (before any start: all 0).
    [[nodiscard]] const SeekSettings& Seeking() const noexcept { return seek_; }

private:
    void StartCommand();
    void ShowResults(const EntryOutcome& outcome);
    void KeepCharts(const EntryOutcome& outcome);
    const report::DesignPart& Design();
    void Busy(bool busy);
    void Fail(const std::string& message);

    platform::MainView& view_;
    Calculation& calculation_;
    EntrySetting entry_;
    SeekSettings seek_;  // the window always corrects by the full difference
    // The final surface of the last calculation of any run; a run without a calculation shows it.
    double lastSurface_ = 0;
    project::ProjectData project_;  // the project of the current run, read anew by every start
    // The charts of the last run that was stored with results; a failed run keeps them, as
    // the list keeps its rows, and with them what its report shows: the project as that run
    // left it, its seek, the time it ran, and its design figures once they were calculated.
    std::vector<platform::ChartSheet> charts_;
    project::ProjectData charted_;
    report::ReportRequest chartedRequest_;
    float chartedTarget_ = 0;
    std::optional<report::DesignPart> design_;
};

}  // namespace bermwise::shell
