// shell/window_presenter.cpp - the window's boxes, its start command and its result list.
#include "shell/window_presenter.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <optional>
#include <string>

#include "engine/io/engine_io.h"
#include "platform/platform.h"
#include "plot/result_charts.h"
#include "text/number_text.h"
#include "text/utf8.h"

namespace bermwise::shell {
namespace {

// The add-in's message box: its title, the error icon, one OK button. Through the platform's
// message boxes, where the project reader's own message goes too, so both keep their order.
void ShowError(const std::string& message) {
    platform::Ui().ShowMessage(kMessageTitle, message, platform::MessageIcon::Error);
}

}  // namespace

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

void MainPresenter::cmdGraph_Click() {
    if (!charts_.empty()) view_.ShowCharts(charts_);
}

void MainPresenter::NormalizeField(std::string_view kind, int index) {
    view_.SetTxtLev(index, NormalizedText(kind, view_.txtLev(index)));
}

void MainPresenter::ShowResults(std::int32_t calculations, FillLoadRef fill,
                                const project::ProjectData& project) {
    const auto rows = form_.ShowResults(calculations, fill, project);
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

void MainPresenter::KeepCharts() {
    charts_.clear();
    if (!plot::HasResults(project_)) return;
    plot::ChartOptions options;  // Japanese, as the window
    options.target = form_.TargetElevations(1);
    for (const plot::ChartKind kind : {plot::ChartKind::Settlement, plot::ChartKind::Surface}) {
        charts_.push_back(plot::ChartSheetOf(kind, project_, options));
    }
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
    form_.TargetElevations(1) = *target;
    form_.AllowedError = *allowedError;
    form_.MaxIterations = *maxIterations;

    try {
        const EntryStart start = form_.PrepareEntry(1, project_);
        if (!start.failure.empty()) {
            Fail(start.failure);
            return;
        }

        view_.SetWaitCursor(true);
        // No calculation at all leaves an empty bar: the run did nothing it could show.
        const int maximum = std::max<int>(form_.MaxIterations, 0);
        view_.SetProgressRange(0, std::max(maximum, 1));
        view_.SetProgressValue(0);
        view_.SetButtonsEnabled(false);
        view_.SetGraphEnabled(false);
        view_.Repaint();

        std::int32_t count = 0;
        for (int k = 1; k <= maximum; ++k) {
            ++count;
            const bool more =
                form_.RunIteration(start.fill.stage, start.fill.load, 1, start.csvPath, project_);
            if (!more) break;
            if (calculation_.EngineError() != 0) {
                Fail(calculation_.ErrorText());
                return;
            }
            view_.SetProgressValue(k);
            view_.Repaint();  // the bar moves although the window takes no input
        }
        view_.SetProgressValue(maximum);

        // The project is stored before the list shows the run, so that a run whose outcome
        // did not reach the file leaves the previous outcome in the list with the message.
        view_.SetButtonsEnabled(true);
        if (const std::string failure = form_.WriteBack(start, project_); !failure.empty()) {
            Fail(failure);
            return;
        }
        ShowResults(count, start.fill, project_);
        KeepCharts();
        view_.SetGraphEnabled(!charts_.empty());
        view_.SetWaitCursor(false);
    } catch (...) {
        // A project the checks let through but the run cannot hold (a table index out of
        // range) ends the command without a message; the file has not been written.
        Busy(false);
    }
}

}  // namespace bermwise::shell
