// platform/win32/main_window.h - the add-in's window as a Win32 window.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/platform.h"

namespace bermwise::platform::win32 {

/// The window as the form lays it out, positions and sizes given in twips (1440 to the inch)
/// and converted to pixels with the window's dpi (15 twips to a pixel at 96 dpi):
///   Label1(4) "進捗状況" and ProgressBar1 at the top; Frame1 "標高" with the captions and the
///   boxes txtLev(0) "20.000", txtLev(1) "0.100", txtLev(2) "10"; ListView1, a report list
///   with the 16 x 16 row icons of ImageList1 ("error", "standard", "file", "success", from
///   the program's resources), to the right of the frame; Command1(0) "計算開始" and
///   Command1(1) "閉じる" below it, and cmdGraph "グラフ" left of them (disabled until
///   SetGraphEnabled; last in the focus order), which opens the chart window (chart_window.h).
/// Caption "目標標高確保", inner area 6630 x 3150 twips, fixed size, system menu, minimise and
/// close boxes, "ＭＳ Ｐゴシック" 9 pt; focus order txtLev(0), (1), (2), Command1(0), (1). Enter
/// presses Command1(0), or the button that has the focus; Esc and the close box are Command1(1).
/// The boxes' control ids are BERMWISE_IDC_TXTLEV0 + index, the buttons' IDOK and IDCANCEL,
/// cmdGraph's BERMWISE_IDC_CMDGRAPH.
///
/// It decides nothing: the controls' notifications go to the MainViewEvents and the presenter
/// sets what it shows. Needs the common controls 6 and the program's resources (the row icons)
/// linked into the program.
class Win32MainWindow final : public MainView {
public:
    /// Creates the window, hidden; throws std::runtime_error when the system refuses to create
    /// it (no display).
    Win32MainWindow();
    ~Win32MainWindow() override;
    Win32MainWindow(const Win32MainWindow&) = delete;
    Win32MainWindow& operator=(const Win32MainWindow&) = delete;

    /// From now on the window's events go to events, which must outlive the window; before,
    /// none is forwarded.
    void SetEvents(MainViewEvents& events) noexcept;

    /// Shows the window centred on the screen's work area with the focus in the box named by
    /// FocusTxtLev, and runs the program's message loop until the window has been closed.
    void Run();

    std::string txtLev(int index) override;
    void SetTxtLev(int index, const std::string& text) override;
    void SelectAll(int index) override;
    void FocusTxtLev(int index) override;
    void SetToolTip(int index, const std::string& text) override;
    void SetListColumns(const std::string& item, const std::string& value) override;
    void SetListRows(std::span<const MainViewRow> rows) override;
    void SetProgressRange(int minimum, int maximum) override;
    void SetProgressValue(int value) override;
    void SetButtonsEnabled(bool enabled) override;
    /// The system's wait cursor over the window and its controls while waiting.
    void SetWaitCursor(bool waiting) override;
    void SetGraphEnabled(bool enabled) override;
    void ShowCharts(std::span<const ChartSheet> charts,
                    std::span<const FigureRow> figures) override;
    /// The system's save dialog (GetSaveFileNameW) over the chart window, "HTML 文書 (*.html)".
    std::optional<std::string> ChooseReportPath(const std::string& suggested) override;
    /// Paints the window and its controls at once and handles the pending paint and sent
    /// messages; keys, clicks and posted messages wait until the busy work has returned.
    void Repaint() override;
    void Close() override;

private:
    class Form;
    std::unique_ptr<Form> form_;
};

}  // namespace bermwise::platform::win32
