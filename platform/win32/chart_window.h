// platform/win32/chart_window.h - the add-in window's chart window: the charts of a run painted
// with GDI+, each one copied to the clipboard or saved from its context menu.
#pragma once

#include <windows.h>

#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "platform/main_view.h"
#include "platform/picture.h"

namespace bermwise::platform::win32 {

/// A top-level window titled "グラフ", owned by the add-in window (above it, closed with it, not
/// modal), showing its charts one below the other, each scaled to the window's width in its own
/// aspect; first shown at three quarters of the charts' size, made smaller to fit the work area.
/// A right click on a chart opens its menu: "コピー(&C)" (an enhanced metafile and a bitmap on the
/// clipboard) and "名前を付けて保存(&S)..." (a file dialog offering SVG and PNG). The menu's
/// commands reach the window as WM_COMMAND with BERMWISE_IDM_CHART_COPY + k or
/// BERMWISE_IDM_CHART_SAVE + k for chart k (from 0), so a program can give them too. To the
/// right of the charts a column kFiguresWidth wide (at 96 dpi) holds the button cmdReport
/// "報告書を保存" (BERMWISE_IDC_CMDREPORT) and below it the design figures, the captions in the
/// static control BERMWISE_IDC_FIGURE_CAPTIONS and the values beside them in
/// BERMWISE_IDC_FIGURE_VALUES, one line each. The close box hides the window; Show brings it
/// back.
class ChartWindow {
public:
    /// Creates the window, hidden; throws std::runtime_error when the system refuses it.
    explicit ChartWindow(HWND owner);
    ~ChartWindow();
    ChartWindow(const ChartWindow&) = delete;
    ChartWindow& operator=(const ChartWindow&) = delete;

    /// The column of the button and the figures [pixels at 96 dpi].
    static constexpr int kFiguresWidth = 300;

    /// Shows these charts and figures instead of any before, and the window in front.
    void Show(std::span<const ChartSheet> charts, std::span<const FigureRow> figures);
    /// What the button 報告書を保存 does (nothing until set).
    void OnReport(std::function<void()> report) { report_ = std::move(report); }
    void Hide();
    [[nodiscard]] HWND Handle() const noexcept { return window_; }

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void Paint();
    // The chart at that point of the client area, or -1.
    [[nodiscard]] int ChartAt(POINT client) const;
    [[nodiscard]] RECT ChartRect(int index) const;
    void Copy(int index);
    void Save(int index);
    void Complain(const wchar_t* text);
    void PlaceFigures();
    // The width of the figures' column at the window's dpi [pixels].
    [[nodiscard]] int SideWidth() const;

    HWND window_ = nullptr;
    HWND reportButton_ = nullptr;
    HWND captions_ = nullptr;
    HWND values_ = nullptr;
    HFONT font_ = nullptr;
    std::vector<ChartSheet> charts_;
    std::function<void()> report_;
};

}  // namespace bermwise::platform::win32
