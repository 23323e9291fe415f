// platform/qt/main_window.h - the add-in's window with Qt Widgets.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"

class QDialog;

namespace bermwise::platform::qt {

/// The window as the form lays it out, positions and sizes given in twips (1440 to the inch:
/// 15 twips to a pixel at 96 dpi, scaled for the screen's logical dpi); the object name of each
/// control is its name with the index after an underscore, the boxes "txtLev0" to "txtLev2":
///   Label1_4 "進捗状況" and ProgressBar1 (no text) at the top;
///   Frame1 "標高" with Label1_2 "目標標高" / txtLev0 "20.000", Label1_0 "標高最大許容誤差" /
///   txtLev1 "0.100", Label1_1 "最大繰り返し計算数" / txtLev2 "10";
///   ListView1 (a report list, no focus of its own) to the right of the frame;
///   Command1_0 "計算開始" (the default button: Enter from any box) and Command1_1 "閉じる" (the
///   cancel button: Esc, and the close box) below it, and cmdGraph "グラフ" left of them (disabled
///   until SetGraphEnabled; last in the focus order), which opens the chart window
///   "ChartWindow" titled "グラフ" with one QSvgWidget "Chart0", "Chart1" ... per chart in a
///   column, and to their right the button cmdReport "報告書を保存" above the design figures,
///   the QTreeWidget "DesignFigures" (columns "設計値" and "値", one row a figure).
/// Caption "目標標高確保", inner area 6630 x 3150 twips, fixed; focus order txtLev0, txtLev1,
/// txtLev2, Command1_0, Command1_1; the Japanese Gothic of the installer's dialog. The row icons
/// of ImageList1 ("error", "standard", "file", "success", 16 x 16) are compiled in.
///
/// It decides nothing: its widgets' signals go to the MainViewEvents, and the presenter sets
/// what it shows. Needs a running QApplication.
class QtMainWindow final : public MainView {
public:
    QtMainWindow();
    ~QtMainWindow() override;
    QtMainWindow(const QtMainWindow&) = delete;
    QtMainWindow& operator=(const QtMainWindow&) = delete;

    /// From now on the window's events go to events, which must outlive the window; before,
    /// none is forwarded.
    void SetEvents(MainViewEvents& events) noexcept;

    /// Shows the window (centred on the screen) and returns when it has been closed. It is then
    /// the program's modal window, so message boxes belong to it.
    void Run();

    /// The window itself, for the program's tests.
    [[nodiscard]] QDialog& Widget() noexcept;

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
    void SetGraphEnabled(bool enabled) override;
    void ShowCharts(std::span<const ChartSheet> charts,
                    std::span<const FigureRow> figures) override;
    /// QFileDialog's save dialog over the chart window, "HTML 文書 (*.html)".
    std::optional<std::string> ChooseReportPath(const std::string& suggested) override;
    /// QApplication's override cursor Qt::WaitCursor while waiting; set once, restored once.
    void SetWaitCursor(bool waiting) override;
    /// Repaints the window at once and handles the pending events that are no user input.
    void Repaint() override;
    void Close() override;

private:
    class Form;
    std::unique_ptr<Form> form_;
};

}  // namespace bermwise::platform::qt
