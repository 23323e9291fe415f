// shell/window_presenter.cpp - the window's boxes, its start command and its result list.
#include "shell/window_presenter.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <optional>
#include <string>

#include "bermwise_version.h"
#include "engine/io/engine_io.h"
#include "platform/main_view.h"
#include "platform/platform.h"
#include "plot/result_charts.h"
#include "shell/chart_source.h"
#include "shell/messages.h"
#include "shell/project_files.h"
#include "shell/result_list.h"
#include "text/number_text.h"
#include "text/paths.h"
#include "text/utf8.h"

namespace bermwise::shell {
std::string NormalizedText(std::string_view kind, std::string_view text) {
    const std::string form = text::AsciiLower(kind);
    const double number = text::NumericValue(text);
    if (form == "n" || form == "i" || form == "l") {
        const std::optional<std::int32_t> whole = text::ToLong(number);
        return whole ? std::to_string(*whole) : std::string(text);
    }
    if (form == "f" || form == "d" || form == "e") {
        return std::isfinite(number) ? text::FormatReal(number, 3, true) : std::string(text);
    }
    return std::string(text);
}

void MainPresenter::PrepareWindow() {
    view_.SetListColumns(kItemHeading, kValueHeading);
    view_.SetToolTip(0, kStartToolTip);
    view_.SetToolTip(1, std::string(project::kProgramTitle) + kCloseToolTipAfterTitle);
    view_.FocusTxtLev(kTargetBox);
    txtLev_GotFocus(kTargetBox);
    view_.SetGraphEnabled(false);
}

void MainPresenter::txtLev_GotFocus(int index) { view_.SelectAll(index); }

void MainPresenter::txtLev_LostFocus(int index) {
    NormalizeField(index == kMaximumBox ? "i" : "f", index);
}

void MainPresenter::Command1_Click(int index) {
    assert((index == 0 || index == 1) && "Command1 has the start and the close button only");
    if (index == 0) {
        StartCommand();
    } else {
        view_.Close();
    }
}

namespace {

// The years of residual settlement the window and its report mark: the design figures' default.
constexpr double kMarkedYears = design::DesignOptions{}.Years;

}  // namespace

const report::DesignPart& MainPresenter::Design() {
    if (!design_) {
        design_ = report::CalculateDesignPart(charted_, ResultFileOf(entry_.projectFile),
                                              design::DesignOptions{}, std::nullopt);
    }
    return *design_;
}

void MainPresenter::cmdGraph_Click() {
    if (charts_.empty()) return;
    std::vector<platform::FigureRow> figures;
    const report::DesignPart& design = Design();
    if (const std::int16_t code = report::DesignError(design); code != 0) {
        figures.push_back({"設計値", engine::ErrorMessage(code)});
    } else {
        for (const report::FigureRow& row :
             report::DesignFigureRows(design, charted_, kMarkedYears, report::Language::Japanese))
            figures.push_back({row.caption, row.value});
    }
    view_.ShowCharts(charts_, figures);
}

void MainPresenter::cmdReport_Click() {
    if (charts_.empty()) return;
    const std::optional<std::string> path =
        view_.ChooseReportPath(text::SplitPath(entry_.projectFile, 1) + "-report.html");
    if (!path) return;
    const report::DesignPart& design = Design();
    if (const std::int16_t code = report::DesignError(design); code != 0) {
        ShowError(engine::ErrorMessage(code));
        return;
    }
    // Every chart with its title block, through the steps of the design figures' calculation.
    ChartSource source;
    source.curves = report::StepCurvesOf(design.figures, charted_);
    source.date = chartedRequest_.date;
    const plot::ChartOptions options =
        ChartOptionsFor(source, entry_.projectFile, chartedTarget_, plot::Language::Japanese);
    const std::string html = report::ReportHtml(charted_, chartedRequest_, design, kMarkedYears,
                                                report::ReportCharts(charted_, options, design));
    if (!platform::Text().ReplaceUtf8(*path, html)) ShowError("ﾌｧｲﾙに書き込めません。: " + *path);
}

void MainPresenter::NormalizeField(std::string_view kind, int index) {
    view_.SetTxtLev(index, NormalizedText(kind, view_.txtLev(index)));
}

void MainPresenter::ShowResults(const EntryOutcome& outcome) {
    if (outcome.calculations > 0) lastSurface_ = outcome.surface;
    const auto rows = shell::ShowResults(outcome.calculations, outcome.fill, lastSurface_,
                                         entry_.target, seek_.allowedError, project_);
    std::array<platform::MainViewRow, rows.size()> shown;
    std::transform(rows.begin(), rows.end(), shown.begin(), [](const ResultRow& row) {
        return platform::MainViewRow{row.caption, row.value, row.icon};
    });
    view_.SetListRows(shown);
}

void MainPresenter::Busy(bool busy) {
    view_.SetWaitCursor(busy);
    view_.SetButtonsEnabled(!busy);
    view_.SetGraphEnabled(!busy && !charts_.empty());
}

void MainPresenter::Fail(const std::string& message) {
    Busy(false);
    ShowError(message);
}

void MainPresenter::KeepCharts(const EntryOutcome& outcome) {
    charts_.clear();
    design_.reset();
    if (!plot::HasResults(project_)) return;
    // The time charts through every time step: the run's project calculated once more in
    // memory, no file touched; one that cannot be is drawn from its stored results.
    const ChartSource source = CalculateChartSource(project_, entry_.projectFile);
    const plot::ChartOptions options =
        ChartOptionsFor(source, entry_.projectFile, entry_.target, plot::Language::Japanese);
    for (const plot::ChartKind kind : {plot::ChartKind::Settlement, plot::ChartKind::Surface}) {
        charts_.push_back(plot::ChartSheetOf(kind, project_, options));
    }
    charted_ = project_;
    chartedTarget_ = entry_.target;
    report::ReportRequest& request = chartedRequest_;
    request.projectName = text::SplitPath(entry_.projectFile, 3);
    request.date = platform::WallClock().NowGeneralDate();
    request.program = std::string(project::kProgramTitle) + " " + BERMWISE_VERSION_TEXT;
    report::SeekSummary seek;
    seek.target = entry_.target;
    seek.allowedError = seek_.allowedError;
    seek.converged = outcome.Converged();
    seek.unreachable = outcome.message == kTargetUnreachable;
    seek.surface = outcome.surface;
    seek.stage = outcome.fill.stage;
    if (outcome.fill.Found()) {
        seek.height =
            SignedHeight(project_.Process.Stages(outcome.fill.stage).Loads(outcome.fill.load));
    }
    for (const SeekPoint& point : outcome.history)
        seek.history.push_back({point.height, point.surface});
    request.seek = std::move(seek);
}

void MainPresenter::StartCommand() {
    // Each box in the type of its setting. A number the setting cannot hold (a maximum beyond
    // 32767, a target beyond the float range) ends the command here, before anything changed
    // and without a message.
    const std::optional<float> target =
        text::ToSingle(text::NumericValue(view_.txtLev(kTargetBox)));
    const std::optional<float> allowedError =
        text::ToSingle(text::NumericValue(view_.txtLev(kAllowedErrorBox)));
    const std::optional<std::int16_t> maxIterations =
        text::ToShort(text::NumericValue(view_.txtLev(kMaximumBox)));
    if (!target || !allowedError || !maxIterations) return;
    entry_.target = *target;
    seek_.allowedError = *allowedError;
    seek_.maxIterations = *maxIterations;

    // No calculation at all leaves an empty bar: the run did nothing it could show.
    const int maximum = std::max<int>(seek_.maxIterations, 0);
    EntryProgress progress;
    progress.started = [&] {
        view_.SetWaitCursor(true);
        view_.SetProgressRange(0, std::max(maximum, 1));
        view_.SetProgressValue(0);
        view_.SetButtonsEnabled(false);
        view_.SetGraphEnabled(false);
        view_.Repaint();
    };
    progress.calculated = [&](int k) {
        view_.SetProgressValue(k);
        view_.Repaint();  // the bar moves although the window takes no input
    };
    try {
        const EntryOutcome outcome = RunEntry(entry_, seek_, calculation_, project_, progress);
        // The bar is full once the calculations have ended, also for a project that then could
        // not be stored.
        const bool calculated =
            outcome.failure == EntryFailure::None || outcome.failure == EntryFailure::WriteBack;
        if (calculated) view_.SetProgressValue(maximum);
        // A run whose outcome did not reach the file leaves the previous outcome in the list,
        // with the message.
        if (outcome.status == EntryStatus::Failed) {
            Fail(outcome.MessageWithPlace());
            return;
        }
        view_.SetButtonsEnabled(true);
        ShowResults(outcome);
        KeepCharts(outcome);
        view_.SetGraphEnabled(!charts_.empty());
        view_.SetWaitCursor(false);
    } catch (...) {
        // A project the checks let through but the run cannot hold (a table index out of
        // range) ends the command without a message; the file has not been written.
        Busy(false);
    }
}

}  // namespace bermwise::shell
