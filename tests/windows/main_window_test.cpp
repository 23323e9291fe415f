// tests/windows/main_window_test.cpp - the add-in's Win32 window on a Wine desktop: its
// controls at their twips, the focus order and the keys through the dialog manager, the events
// the presenter hears, the texts, the list with its icons, the progress bar, the tool tips, the
// wait cursor, the message box that belongs to the window, the グラフ button with its chart
// window and the copy it puts on the clipboard, and a chart's PNG and saved files. Needs a desktop
// (run by desktop_e2e.sh), and the window's resources linked in.
#include "platform/win32/main_window.h"

#include <gtest/gtest.h>
#include <windows.h>
// The common controls need the types of windows.h first.
#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/win32/chart_picture.h"
#include "platform/win32/chart_window.h"
#include "platform/win32/gdiplus_headers.h"
#include "platform/win32/message_box.h"
#include "platform/win32/resource_ids.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_platform.h"

namespace bermwise {
namespace {

using platform::MainViewRow;
using platform::win32::Win32MainWindow;

// What the presenter would hear, in order; a click may act on the view (close it).
struct RecordingEvents final : platform::MainViewEvents {
    std::vector<std::string> heard;
    std::function<void(int)> onClick;
    void txtLev_GotFocus(int index) override {
        heard.push_back("GotFocus " + std::to_string(index));
    }
    void txtLev_LostFocus(int index) override {
        heard.push_back("LostFocus " + std::to_string(index));
    }
    void Command1_Click(int index) override {
        heard.push_back("Click " + std::to_string(index));
        if (onClick) onClick(index);
    }
    std::function<void()> onGraph;
    void cmdGraph_Click() override {
        heard.push_back("Graph");
        if (onGraph) onGraph();
    }
    void cmdReport_Click() override { heard.push_back("Report"); }
};

// The test's one add-in window (hidden until Run()).
HWND Form() { return FindWindowW(L"bermwise.frmmain", nullptr); }

int Pixels(int twips) {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return MulDiv(twips, dpi, 1440);
}

RECT PlaceInForm(HWND form, int id) {
    RECT place{};
    GetWindowRect(GetDlgItem(form, id), &place);
    MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&place), 2);
    return place;
}

void Post(HWND target, UINT message, WPARAM key) { PostMessageW(target, message, key, 1); }

// Runs the window: the messages posted so far are handled, then a thread timer (handled only
// when nothing else is queued) closes it.
void RunUntilQuiet(Win32MainWindow& window) {
    static Win32MainWindow* running = nullptr;
    running = &window;
    const UINT_PTR timer =
        SetTimer(nullptr, 0, 400, [](HWND, UINT, UINT_PTR, DWORD) { running->Close(); });
    window.Run();
    KillTimer(nullptr, timer);
}

TEST(Win32MainWindow, ControlsSitAtTheirTwips) {
    Win32MainWindow window;
    HWND form = Form();
    ASSERT_NE(form, nullptr);
    wchar_t caption[32] = {};
    GetWindowTextW(form, caption, 32);
    EXPECT_STREQ(caption, L"目標標高確保");
    RECT inside{};
    GetClientRect(form, &inside);
    EXPECT_EQ(inside.right, Pixels(6630));
    EXPECT_EQ(inside.bottom, Pixels(3150));

    const struct {
        int id;
        int left, top, width, height;  // twips in the window; the boxes lie in Frame1 (240, 480)
    } controls[] = {
        {BERMWISE_IDC_PROGRESSBAR1, 1020, 120, 5415, 195},
        {BERMWISE_IDC_TXTLEV0, 240 + 1740, 480 + 360, 1155, 315},
        {BERMWISE_IDC_TXTLEV0 + 1, 240 + 1740, 480 + 840, 1155, 315},
        {BERMWISE_IDC_TXTLEV0 + 2, 240 + 1740, 480 + 1320, 1155, 315},
        {BERMWISE_IDC_LISTVIEW1, 3480, 540, 2955, 1875},
        {IDOK, 3840, 2640, 1215, 375},
        {IDCANCEL, 5220, 2640, 1215, 375},
        {BERMWISE_IDC_CMDGRAPH, 3840 - 165 - 1215, 2640, 1215, 375},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.id);
        const RECT place = PlaceInForm(form, c.id);
        EXPECT_EQ(place.left, Pixels(c.left));
        EXPECT_EQ(place.top, Pixels(c.top));
        EXPECT_EQ(place.right, Pixels(c.left) + Pixels(c.width));
        EXPECT_EQ(place.bottom, Pixels(c.top) + Pixels(c.height));
    }
    // The default texts of the boxes, and Command1(0) as the default button.
    EXPECT_EQ(window.txtLev(0), "20.000");
    EXPECT_EQ(window.txtLev(1), "0.100");
    EXPECT_EQ(window.txtLev(2), "10");
    EXPECT_EQ(GetWindowLongW(GetDlgItem(form, IDOK), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
}

TEST(Win32MainWindow, TabWalksTheBoxesThenTheButtons) {
    Win32MainWindow window;
    HWND form = Form();
    const int order[] = {
        BERMWISE_IDC_TXTLEV0, BERMWISE_IDC_TXTLEV0 + 1, BERMWISE_IDC_TXTLEV0 + 2, IDOK, IDCANCEL,
        BERMWISE_IDC_TXTLEV0};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        SCOPED_TRACE(order[i]);
        EXPECT_EQ(GetNextDlgTabItem(form, GetDlgItem(form, order[i]), FALSE),
                  GetDlgItem(form, order[i + 1]));
    }
}

TEST(Win32MainWindow, KeysReachTheEventsAsTheWindowNamesThem) {
    const struct {
        const char* what;
        std::vector<std::pair<int, WPARAM>> keys;  // control id, key pressed in it
        std::vector<std::string> heard;
    } cases[] = {
        {"Tab leaves the box for the next",
         {{BERMWISE_IDC_TXTLEV0, VK_TAB}},
         {"LostFocus 0", "GotFocus 1"}},
        {"Enter in a box is the start button", {{BERMWISE_IDC_TXTLEV0, VK_RETURN}}, {"Click 0"}},
        {"Esc is the close button", {{BERMWISE_IDC_TXTLEV0, VK_ESCAPE}}, {"Click 1"}},
        {"Enter on the focused close button presses it",
         {{BERMWISE_IDC_TXTLEV0, VK_TAB},
          {BERMWISE_IDC_TXTLEV0 + 1, VK_TAB},
          {BERMWISE_IDC_TXTLEV0 + 2, VK_TAB},
          {IDOK, VK_TAB},
          {IDCANCEL, VK_RETURN}},
         {"LostFocus 0", "GotFocus 1", "LostFocus 1", "GotFocus 2", "LostFocus 2", "Click 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Win32MainWindow window;
        RecordingEvents events;
        window.SetEvents(events);
        window.FocusTxtLev(0);  // opening with the focus there is no entering of the box
        HWND form = Form();
        for (const auto& [id, key] : c.keys) {
            Post(GetDlgItem(form, id), WM_KEYDOWN, key);
            Post(GetDlgItem(form, id), WM_KEYUP, key);
        }
        RunUntilQuiet(window);
        EXPECT_EQ(events.heard, c.heard);
    }
}

TEST(Win32MainWindow, DisabledButtonsTakeNoKeyAndNoCloseBox) {
    Win32MainWindow window;
    RecordingEvents events;
    window.SetEvents(events);
    window.FocusTxtLev(0);
    window.SetButtonsEnabled(false);
    HWND form = Form();
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(form, IDOK)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(form, IDCANCEL)));
    Post(GetDlgItem(form, BERMWISE_IDC_TXTLEV0), WM_KEYDOWN, VK_RETURN);
    Post(GetDlgItem(form, BERMWISE_IDC_TXTLEV0), WM_KEYDOWN, VK_ESCAPE);
    PostMessageW(form, WM_CLOSE, 0, 0);
    RunUntilQuiet(window);
    EXPECT_TRUE(events.heard.empty()) << events.heard.front();
}

TEST(Win32MainWindow, TheProgramsFocusMoveIsQuietForTheBoxItEnters) {
    Win32MainWindow window;
    RecordingEvents events;
    window.SetEvents(events);
    window.FocusTxtLev(0);
    events.onClick = [&](int) { window.FocusTxtLev(2); };
    Post(GetDlgItem(Form(), BERMWISE_IDC_TXTLEV0), WM_KEYDOWN, VK_RETURN);
    RunUntilQuiet(window);
    // The box left hears it; the box entered does not (the presenter does that part itself).
    EXPECT_EQ(events.heard, (std::vector<std::string>{"Click 0", "LostFocus 0"}));
}

TEST(Win32MainWindow, AClickIntoABoxEntersItAfterTheCaretIsPlaced) {
    Win32MainWindow window;
    RecordingEvents events;
    window.SetEvents(events);
    window.FocusTxtLev(0);
    // As the presenter does: entering a box selects its whole text, which the click's caret
    // must not undo. (Wine's edit control places the caret before it takes the focus, so here
    // the order of the two is not put to the test; the events and the outcome are.)
    struct Selecting final : platform::MainViewEvents {
        RecordingEvents& record;
        Win32MainWindow& view;
        Selecting(RecordingEvents& r, Win32MainWindow& v) : record(r), view(v) {}
        void txtLev_GotFocus(int index) override {
            record.txtLev_GotFocus(index);
            view.SelectAll(index);
        }
        void txtLev_LostFocus(int index) override { record.txtLev_LostFocus(index); }
        void Command1_Click(int index) override { record.Command1_Click(index); }
        void cmdGraph_Click() override { record.cmdGraph_Click(); }
        void cmdReport_Click() override { record.cmdReport_Click(); }
    } selecting(events, window);
    window.SetEvents(selecting);
    HWND box = GetDlgItem(Form(), BERMWISE_IDC_TXTLEV0 + 1);
    const LPARAM nearTheStart = MAKELPARAM(3, 5);
    PostMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, nearTheStart);
    PostMessageW(box, WM_LBUTTONUP, 0, nearTheStart);
    RunUntilQuiet(window);
    EXPECT_EQ(events.heard, (std::vector<std::string>{"LostFocus 0", "GotFocus 1"}));
    DWORD start = 1;
    DWORD end = 0;
    SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0U);
    EXPECT_EQ(end, 5U);  // "0.100"
}

TEST(Win32MainWindow, RepaintPaintsNowAndTakesNoInput) {
    Win32MainWindow window;
    RecordingEvents events;
    window.SetEvents(events);
    window.FocusTxtLev(0);
    HWND form = Form();
    HWND bar = GetDlgItem(form, BERMWISE_IDC_PROGRESSBAR1);
    HWND box = GetDlgItem(form, BERMWISE_IDC_TXTLEV0);
    bool pendingBefore = false;
    bool pendingAfter = true;
    std::vector<std::string> heardDuringRun;
    events.onClick = [&](int index) {
        if (index != 0) return;
        // The start command's busy part, as the presenter runs it: Enter and Esc pressed
        // meanwhile are neither taken now nor replayed once the run is over.
        window.SetButtonsEnabled(false);
        Post(box, WM_KEYDOWN, VK_ESCAPE);
        Post(box, WM_KEYDOWN, VK_RETURN);
        window.SetProgressValue(50);
        InvalidateRect(bar, nullptr, TRUE);
        pendingBefore = GetUpdateRect(bar, nullptr, FALSE) != FALSE;
        window.Repaint();
        pendingAfter = GetUpdateRect(bar, nullptr, FALSE) != FALSE;
        heardDuringRun = events.heard;
        window.SetButtonsEnabled(true);
    };
    Post(box, WM_KEYDOWN, VK_RETURN);
    RunUntilQuiet(window);
    EXPECT_TRUE(pendingBefore);
    EXPECT_FALSE(pendingAfter);
    EXPECT_EQ(heardDuringRun, (std::vector<std::string>{"Click 0"}));
    // One run, and no closing: without the discard Esc and Enter came after it as Click 1
    // and Click 0.
    EXPECT_EQ(events.heard, (std::vector<std::string>{"Click 0"}));
}

TEST(Win32MainWindow, BoxTextsSelectionAndCaret) {
    Win32MainWindow window;
    HWND box = GetDlgItem(Form(), BERMWISE_IDC_TXTLEV0 + 1);
    window.SetTxtLev(1, "１２.5");  // full-width digits, as an IME types them
    EXPECT_EQ(window.txtLev(1), "１２.5");
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 4U);  // the caret at the end, nothing selected
    EXPECT_EQ(end, 4U);
    window.SelectAll(1);
    SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0U);
    EXPECT_EQ(end, 4U);
}

std::wstring ItemText(HWND list, int row, int column) {
    wchar_t text[64] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 64;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}

int ItemImage(HWND list, int row) {
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return item.iImage;
}

TEST(Win32MainWindow, ListShowsTwoHalfColumnsAndTheRowIcons) {
    Win32MainWindow window;
    HWND list = GetDlgItem(Form(), BERMWISE_IDC_LISTVIEW1);
    window.SetListColumns("項目", "値");
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    ASSERT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 2);
    RECT inside{};
    GetClientRect(list, &inside);
    const auto first = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0));
    const auto second = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0));
    EXPECT_EQ(first, inside.right / 2);
    EXPECT_EQ(first + second, inside.right);
    LVCOLUMNW column{};
    column.mask = LVCF_FMT;
    SendMessageW(list, LVM_GETCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
    EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_CENTER);

    const MainViewRow old[] = {{"古い", "1", "file"}};
    window.SetListRows(old);
    const MainViewRow rows[] = {{"誤差", "0.010", "success"},
                                {"入力標高", "20.123", "file"},
                                {"目標標高", "20.000", "standard"},
                                {"誤差", "-0.500", "error"},
                                {"その他", "x", "unknown"}};
    window.SetListRows(rows);
    ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 5);  // replaced, not appended
    EXPECT_EQ(ItemText(list, 1, 0), L"入力標高");
    EXPECT_EQ(ItemText(list, 1, 1), L"20.123");
    // ImageList1's order: error, standard, file, success; every icon was found.
    HIMAGELIST images =
        reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(ImageList_GetImageCount(images), 4);
    int width = 0;
    int height = 0;
    ImageList_GetIconSize(images, &width, &height);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 16);
    EXPECT_EQ(ItemImage(list, 0), 3);
    EXPECT_EQ(ItemImage(list, 1), 2);
    EXPECT_EQ(ItemImage(list, 2), 1);
    EXPECT_EQ(ItemImage(list, 3), 0);
    EXPECT_EQ(ItemImage(list, 4), I_IMAGENONE);
}

TEST(Win32MainWindow, ProgressToolTipsAndWaitCursor) {
    Win32MainWindow window;
    HWND form = Form();
    HWND bar = GetDlgItem(form, BERMWISE_IDC_PROGRESSBAR1);
    window.SetProgressRange(0, 7);
    window.SetProgressValue(3);
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, TRUE, 0), 0);
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 7);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 3);

    window.SetToolTip(0, "計算開始");
    window.SetToolTip(1, "x");
    window.SetToolTip(1, "bermwiseの終了");  // replaced, not added
    HWND tips = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM found) {
            wchar_t kind[32] = {};
            GetClassNameW(w, kind, 32);
            if (std::wstring(kind) == TOOLTIPS_CLASSW) *reinterpret_cast<HWND*>(found) = w;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&tips));
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0), 2);
    const std::pair<int, const wchar_t*> expected[] = {{IDOK, L"計算開始"},
                                                       {IDCANCEL, L"bermwiseの終了"}};
    for (const auto& [id, text] : expected) {
        wchar_t shown[64] = {};
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = form;
        tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(form, id));
        tool.lpszText = shown;
        SendMessageW(tips, TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&tool));
        EXPECT_STREQ(shown, text);
    }

    HWND box = GetDlgItem(form, BERMWISE_IDC_TXTLEV0);
    const LPARAM overBox = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);
    window.SetWaitCursor(true);
    EXPECT_EQ(SendMessageW(form, WM_SETCURSOR, reinterpret_cast<WPARAM>(box), overBox), TRUE);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
    window.SetWaitCursor(false);
    EXPECT_EQ(SendMessageW(form, WM_SETCURSOR, reinterpret_cast<WPARAM>(box), overBox), FALSE);
}

// A message box shown from an event belongs to the window, so it stays in front of it.
struct StandardError final : platform::Dialogs {
    int shown = 0;
    void ShowMessage(const std::string&, const std::string&, platform::MessageIcon) override {
        ++shown;
    }
};

TEST(Win32MainWindow, MessageBoxFromAnEventBelongsToTheWindow) {
    Win32MainWindow window;
    RecordingEvents events;
    window.SetEvents(events);
    window.FocusTxtLev(0);
    StandardError fallback;
    platform::win32::Win32Dialogs dialogs(fallback);
    static HWND owner = nullptr;
    owner = nullptr;
    events.onClick = [&](int) {
        // Answered from a timer, which the box's own loop runs.
        SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR timer, DWORD) {
            KillTimer(nullptr, timer);
            HWND box = FindWindowW(L"#32770", L"BermWise");
            if (box == nullptr) return;
            owner = GetWindow(box, GW_OWNER);
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        });
        dialogs.ShowMessage("BermWise", "ﾌｧｲﾙが不正です。", platform::MessageIcon::Error);
    };
    Post(GetDlgItem(Form(), BERMWISE_IDC_TXTLEV0), WM_KEYDOWN, VK_RETURN);
    RunUntilQuiet(window);
    EXPECT_EQ(owner, Form());
    EXPECT_EQ(fallback.shown, 0);
    // Coming back from the box is no entering of the box that had the focus.
    EXPECT_EQ(events.heard, (std::vector<std::string>{"Click 0"}));
}

// Two small charts: a filled block of a known colour at a known place, a line and a text, so
// that a painting can be held against the picture's own numbers.
std::vector<platform::ChartSheet> TwoCharts() {
    std::vector<platform::ChartSheet> charts(2);
    for (std::size_t k = 0; k < charts.size(); ++k) {
        platform::Picture& picture = charts[k].picture;
        picture.width = 400;
        picture.height = 240;
        picture.ops.push_back(platform::RectOp{100, 60, 200, 100, platform::Rgb(0x1f4e9c), {}});
        picture.ops.push_back(platform::LineOp{
            {10, 200}, {390, 200}, platform::Pen{platform::Rgb(0xc0392b), 2, {8, 4}}});
        platform::TextOp text;
        text.at = {200, 30};
        text.text = "沈下量 ";
        text.text += std::to_string(k);  // appended: GCC 12 warns of a false overlap otherwise
        text.size = 16;
        text.anchor = platform::Anchor::Middle;
        picture.ops.push_back(text);
        charts[k].name = "chart" + std::to_string(k);
        charts[k].svg = "<svg/>";
    }
    return charts;
}

// The colour of pixel (x, y) of a bitmap, as 0xRRGGBB.
std::uint32_t PixelOf(HBITMAP bitmap, int x, int y) {
    BITMAP shape{};
    GetObjectW(bitmap, sizeof shape, &shape);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = shape.bmWidth;
    info.bmiHeader.biHeight = -shape.bmHeight;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(shape.bmWidth) *
                                      static_cast<std::size_t>(shape.bmHeight));
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, bitmap, 0, static_cast<UINT>(shape.bmHeight), pixels.data(), &info,
              DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(shape.bmWidth) +
                  static_cast<std::size_t>(x)] &
           0xFFFFFFu;
}

TEST(Win32MainWindow, GraphOpensTheChartWindowAndACopyPutsBothPictureForms) {
    // What the button tells its window when it is clicked.
    const auto click = [](HWND form) {
        PostMessageW(form, WM_COMMAND, MAKEWPARAM(BERMWISE_IDC_CMDGRAPH, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(form, BERMWISE_IDC_CMDGRAPH)));
    };
    {
        Win32MainWindow idle;
        RecordingEvents events;
        idle.SetEvents(events);
        HWND graph = GetDlgItem(Form(), BERMWISE_IDC_CMDGRAPH);
        ASSERT_NE(graph, nullptr);
        wchar_t caption[16] = {};
        GetWindowTextW(graph, caption, 16);
        EXPECT_STREQ(caption, L"グラフ");
        EXPECT_FALSE(IsWindowEnabled(graph)) << "disabled until a run has charts";
        click(Form());
        RunUntilQuiet(idle);
        EXPECT_TRUE(events.heard.empty()) << "a disabled button is not heard";
    }

    Win32MainWindow window;
    RecordingEvents events;
    window.SetEvents(events);
    HWND form = Form();
    const std::vector<platform::ChartSheet> charts = TwoCharts();
    HWND chartWindow = nullptr;
    bool shown = false;
    bool copied = false;
    const std::vector<platform::FigureRow> figures = {{"最終沈下量", "1.4295 m"},
                                                      {"t90 (圧密度 90 %)", "2474.2 日"}};
    events.onGraph = [&] {
        window.ShowCharts(charts, figures);
        chartWindow = FindWindowW(L"bermwise.charts", L"グラフ");
        shown = chartWindow != nullptr && IsWindowVisible(chartWindow);
        // The second chart's menu command, as its context menu gives it.
        if (chartWindow != nullptr && OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
            SendMessageW(chartWindow, WM_COMMAND, BERMWISE_IDM_CHART_COPY + 1, 0);
            copied = true;
        }
    };
    window.SetGraphEnabled(true);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(form, BERMWISE_IDC_CMDGRAPH)));
    click(form);
    RunUntilQuiet(window);
    EXPECT_EQ(events.heard, std::vector<std::string>{"Graph"});
    ASSERT_TRUE(shown) << "the chart window is shown";
    EXPECT_EQ(GetWindow(chartWindow, GW_OWNER), form) << "owned by the add-in window";
    ASSERT_TRUE(copied);

    // Right of the charts: 報告書を保存 above the figures, captions and values side by side,
    // line by line; the button is heard as the form's own are.
    HWND report = GetDlgItem(chartWindow, BERMWISE_IDC_CMDREPORT);
    ASSERT_NE(report, nullptr);
    wchar_t reportCaption[16] = {};
    GetWindowTextW(report, reportCaption, 16);
    EXPECT_STREQ(reportCaption, L"報告書を保存");
    const auto textOf = [&](int id) {
        wchar_t text[256] = {};
        GetWindowTextW(GetDlgItem(chartWindow, id), text, 256);
        return std::wstring(text);
    };
    EXPECT_EQ(textOf(BERMWISE_IDC_FIGURE_CAPTIONS), L"最終沈下量\r\nt90 (圧密度 90 %)\r\n");
    EXPECT_EQ(textOf(BERMWISE_IDC_FIGURE_VALUES), L"1.4295 m\r\n2474.2 日\r\n");
    RECT client{};
    GetClientRect(chartWindow, &client);
    RECT button{};
    GetWindowRect(report, &button);
    MapWindowPoints(nullptr, chartWindow, reinterpret_cast<POINT*>(&button), 2);
    RECT values{};
    GetWindowRect(GetDlgItem(chartWindow, BERMWISE_IDC_FIGURE_VALUES), &values);
    MapWindowPoints(nullptr, chartWindow, reinterpret_cast<POINT*>(&values), 2);
    EXPECT_GE(button.left, client.right - Pixels(platform::win32::ChartWindow::kFiguresWidth * 15));
    EXPECT_LE(button.bottom, values.top) << "the button above the figures";
    EXPECT_LE(values.right, client.right);
    events.heard.clear();
    // Sent, not posted: the window's loop has ended and runs once per window, as the program's.
    SendMessageW(chartWindow, WM_COMMAND, MAKEWPARAM(BERMWISE_IDC_CMDREPORT, BN_CLICKED),
                 reinterpret_cast<LPARAM>(report));
    EXPECT_EQ(events.heard, std::vector<std::string>{"Report"});

    // Read back: an enhanced metafile of the picture's frame and a bitmap at twice its size
    // with the block in its colour where the picture has it; the system offers a DIB as well.
    ASSERT_TRUE(OpenClipboard(nullptr));
    std::vector<UINT> formats;
    for (UINT f = EnumClipboardFormats(0); f != 0; f = EnumClipboardFormats(f)) {
        formats.push_back(f);
    }
    const auto has = [&](UINT f) {
        return std::find(formats.begin(), formats.end(), f) != formats.end();
    };
    EXPECT_TRUE(has(CF_ENHMETAFILE));
    EXPECT_TRUE(has(CF_BITMAP));
    EXPECT_TRUE(has(CF_DIB)) << "synthesised from the bitmap";
    auto* emf = static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE));
    ASSERT_NE(emf, nullptr);
    ENHMETAHEADER header{};
    ASSERT_NE(GetEnhMetaFileHeader(emf, sizeof header, &header), 0u);
    EXPECT_GT(header.nRecords, 10u) << "the picture's drawing, not an empty recording";
    // The frame in hundredths of a millimetre: 400 x 240 pixels at 96 dpi.
    EXPECT_NEAR(header.rclFrame.right - header.rclFrame.left, 400 * 2540 / 96, 60);
    EXPECT_NEAR(header.rclFrame.bottom - header.rclFrame.top, 240 * 2540 / 96, 60);
    // Played back as a reader of its GDI+ records (word processors and spreadsheets) would:
    // the block where the picture has it. Wine records the GDI+ records alone, without the
    // plain GDI twin that Windows adds, so a GDI playback is no check here.
    {
        ASSERT_TRUE(platform::win32::StartGdiplus());
        Gdiplus::Bitmap played(400, 240, PixelFormat32bppARGB);
        Gdiplus::Graphics graphics(&played);
        graphics.Clear(Gdiplus::Color(255, 255, 255, 255));
        Gdiplus::Metafile metafile(CopyEnhMetaFileW(emf, nullptr), TRUE);
        ASSERT_EQ(graphics.DrawImage(&metafile, 0, 0, 400, 240), Gdiplus::Ok);
        const auto colour = [&](int x, int y) {
            Gdiplus::Color c;
            played.GetPixel(x, y, &c);
            return static_cast<std::uint32_t>(c.GetValue() & 0xFFFFFFu);
        };
        EXPECT_EQ(colour(200, 110), 0x1f4e9cu) << "inside the block";
        EXPECT_EQ(colour(50, 100), 0xffffffu) << "beside it";
    }
    auto* bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    ASSERT_NE(bitmap, nullptr);
    BITMAP shape{};
    ASSERT_NE(GetObjectW(bitmap, sizeof shape, &shape), 0);
    EXPECT_EQ(shape.bmWidth, 800);
    EXPECT_EQ(shape.bmHeight, 480);
    EXPECT_EQ(PixelOf(bitmap, 400, 220), 0x1f4e9cu) << "inside the block";
    EXPECT_EQ(PixelOf(bitmap, 100, 100), 0xffffffu) << "the white background";
    CloseClipboard();
}

TEST(ChartPicture, PngOfThePictureAtItsScaleAndTheSavedFiles) {
    ASSERT_TRUE(platform::win32::StartGdiplus());
    const std::vector<platform::ChartSheet> charts = TwoCharts();
    const std::optional<std::string> png = platform::win32::PictureAsPng(charts[0].picture, 2);
    ASSERT_TRUE(png.has_value());
    ASSERT_GT(png->size(), 33u);
    EXPECT_EQ(png->substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // The header chunk's width and height, big-endian.
    const auto number = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            value = value << 8 | static_cast<unsigned char>((*png)[at + i]);
        }
        return value;
    };
    EXPECT_EQ(png->substr(12, 4), "IHDR");
    EXPECT_EQ(number(16), 800u);
    EXPECT_EQ(number(20), 480u);

    // Saved through the system's files: SVG as the document's text, PNG by the name's ending
    // (any case); a folder that is not there is refused.
    platform::win32::Win32TextFiles files;
    platform::Services services;
    services.text = &files;
    const platform::ScopedServices withFiles(services);
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::string folder = platform::win32::Narrow(temp);
    const auto read = [](const std::string& path) {
        std::string bytes;
        HANDLE file = CreateFileW(platform::win32::Widen(path).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return bytes;
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) {
            bytes.append(buffer, got);
        }
        CloseHandle(file);
        return bytes;
    };
    platform::ChartSheet chart = charts[0];
    chart.svg = "<svg>沈下量</svg>\n";
    ASSERT_TRUE(platform::win32::SaveChart(folder + "chart test.svg", chart, 2));
    EXPECT_EQ(read(folder + "chart test.svg"), chart.svg);
    ASSERT_TRUE(platform::win32::SaveChart(folder + "chart test.PNG", chart, 2));
    const std::string saved = read(folder + "chart test.PNG");
    EXPECT_EQ(saved, *png) << "the same bytes as the encoder gave";
    EXPECT_FALSE(platform::win32::SaveChart(folder + "no such folder\\chart.svg", chart, 2));
    DeleteFileW(platform::win32::Widen(folder + "chart test.svg").c_str());
    DeleteFileW(platform::win32::Widen(folder + "chart test.PNG").c_str());
}

}  // namespace
}  // namespace bermwise
