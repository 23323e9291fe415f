// platform/win32/chart_window.h - the add-in window's chart window: the charts of a run painted
// with GDI+, each one copied to the clipboard or saved from its context menu.
#pragma once

#include <windows.h>

#include <span>
#include <vector>

#include "platform/picture.h"

namespace bermwise::platform::win32 {

/// A top-level window titled "グラフ", owned by the add-in window (above it, closed with it, not
/// modal), showing its charts one below the other, each scaled to the window's width in its own
/// aspect; first shown at three quarters of the charts' size, made smaller to fit the work area.
/// A right click on a chart opens its menu: "コピー(&C)" (an enhanced metafile and a bitmap on the
/// clipboard) and "名前を付けて保存(&S)..." (a file dialog offering SVG and PNG). The menu's
/// commands reach the window as WM_COMMAND with BERMWISE_IDM_CHART_COPY + k or
/// BERMWISE_IDM_CHART_SAVE + k for chart k (from 0), so a program can give them too. The close
/// box hides the window; Show brings it back.
class ChartWindow {
public:
    /// Creates the window, hidden; throws std::runtime_error when the system refuses it.
    explicit ChartWindow(HWND owner);
    ~ChartWindow();
    ChartWindow(const ChartWindow&) = delete;
    ChartWindow& operator=(const ChartWindow&) = delete;

    /// Shows these charts instead of any before, and the window in front.
    void Show(std::span<const ChartSheet> charts);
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

    HWND window_ = nullptr;
    std::vector<ChartSheet> charts_;
};

}  // namespace bermwise::platform::win32
