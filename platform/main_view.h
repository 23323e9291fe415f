// platform/main_view.h - the add-in's window as its presenter sees it: the controls it shows and
// reads, and the events it raises.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "platform/picture.h"

namespace bermwise::platform {

// ---------------------------------------------------------------------------------------------
// The add-in's window. Its controls keep the window's own names and numbers: txtLev 0 (target
// elevation), 1 (allowed error), 2 (maximum number of calculations); Command1 0 (start), 1
// (close). The view shows and reads; what happens on an event is decided by MainViewEvents.

/// One row of the result list ListView1: the caption in the first column, the value in the
/// second, and the key of the row's icon ("error", "standard", "file" or "success").
struct MainViewRow {
    std::string caption;
    std::string value;
    std::string icon;
    friend bool operator==(const MainViewRow&, const MainViewRow&) = default;
};

/// One design figure the chart window shows beside the charts: its caption and its value with
/// the unit ("最終沈下量", "1.4295 m").
struct FigureRow {
    std::string caption;
    std::string value;
    friend bool operator==(const FigureRow&, const FigureRow&) = default;
};

/// The events of the window, as it names them. The view calls them on its own thread, one at a
/// time, and only while the window is open.
struct MainViewEvents {
    virtual ~MainViewEvents() = default;
    /// The keyboard focus moved into box index (by Tab, by a click, by the program, and as the
    /// window is shown for the box that has the focus then); not called when the whole window
    /// merely becomes active again.
    virtual void txtLev_GotFocus(int index) = 0;
    /// The keyboard focus left box index for another control of the window; not called when the
    /// whole window merely becomes inactive.
    virtual void txtLev_LostFocus(int index) = 0;
    /// Button index was pressed: clicked, Enter for the default button 0 from any box, Esc for
    /// the cancel button 1, or the window's close box for button 1. Never called for a disabled
    /// button.
    virtual void Command1_Click(int index) = 0;
    /// The button グラフ (cmdGraph) was pressed (clicked, or Space while it has the focus).
    /// Never called while it is disabled.
    virtual void cmdGraph_Click() = 0;
    /// The chart window's button 報告書を保存 (cmdReport) was pressed (clicked, or Space while
    /// it has the focus).
    virtual void cmdReport_Click() = 0;
};

/// The window's controls as its presenter sees them. Indexes outside the ranges above are our
/// own bug (asserted), never input.
struct MainView {
    virtual ~MainView() = default;
    /// The text of box index, UTF-8.
    virtual std::string txtLev(int index) = 0;
    /// Replaces the text of box index; the selection is dropped, the caret goes to the end.
    virtual void SetTxtLev(int index, const std::string& text) = 0;
    /// Selects the whole text of box index, from its first character.
    virtual void SelectAll(int index) = 0;
    /// Moves the keyboard focus into box index without raising txtLev_GotFocus (the presenter
    /// does what entering the box does itself); before the window is shown it names the box
    /// that has the focus when the window opens.
    virtual void FocusTxtLev(int index) = 0;
    /// The tool tip of button index.
    virtual void SetToolTip(int index, const std::string& text) = 0;
    /// Sets up ListView1 as a report of two columns with these headings, the first left-aligned,
    /// the second centred, each half as wide as the list, rows with small icons.
    virtual void SetListColumns(const std::string& item, const std::string& value) = 0;
    /// Replaces every row of ListView1 by these, in order.
    virtual void SetListRows(std::span<const MainViewRow> rows) = 0;
    /// The range of ProgressBar1; minimum < maximum. The value is kept within it.
    virtual void SetProgressRange(int minimum, int maximum) = 0;
    /// The value of ProgressBar1, minimum <= value <= maximum.
    virtual void SetProgressValue(int value) = 0;
    /// Enables or disables both buttons.
    virtual void SetButtonsEnabled(bool enabled) = 0;
    /// The hourglass (busy) mouse pointer over the whole program, or the normal one.
    virtual void SetWaitCursor(bool waiting) = 0;
    /// Paints every change made so far now, while the program is busy; takes no user input (no
    /// key, click or close request is handled before the busy work returns to the window).
    virtual void Repaint() = 0;
    /// Closes the window; the program's event loop ends once the current event returns.
    virtual void Close() = 0;

    // The button グラフ (cmdGraph) below the list, left of the start button, and the chart
    // window it opens. Every method is pure: a backend that lacks one does not build.

    /// Enables or disables cmdGraph (disabled when the window opens). SetButtonsEnabled does not
    /// touch it.
    virtual void SetGraphEnabled(bool enabled) = 0;
    /// Opens the chart window beside the add-in window (not modal: both take input) showing
    /// these charts one below the other, each scaled to its share of it, and to their right the
    /// design figures, one row each (caption, value), under the button 報告書を保存; a chart
    /// window already open shows the new ones instead and comes to the front. Each chart can be
    /// copied to the clipboard as a picture and saved as SVG or PNG. It closes with its own
    /// close box, or with the add-in window.
    virtual void ShowCharts(std::span<const ChartSheet> charts,
                            std::span<const FigureRow> figures) = 0;
    /// The system's dialog that asks where to save the report, over the chart window:
    /// suggested is the file name it offers (UTF-8). The chosen path, with ".html" added when
    /// the name has no extension, or nullopt when the user cancelled. The dialog asks before a
    /// file is replaced.
    virtual std::optional<std::string> ChooseReportPath(const std::string& suggested) = 0;
};

}  // namespace bermwise::platform
