// platform/win32/chart_window.cpp - the chart window: its layout, painting and the chart menu.
#include "platform/win32/chart_window.h"

#include <commdlg.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/win32/chart_picture.h"
#include "platform/win32/gdiplus_headers.h"
#include "platform/win32/resource_ids.h"
#include "platform/win32/wide_text.h"

namespace bermwise::platform::win32 {
namespace {

// Runs a window that stacks the charts on the left and keeps a column with a button and two text
// controls on the right. Show copies the charts into charts_, fills the two texts, sizes the
// window if it was not visible, and has it painted. Painting and hit testing both take their
// rectangles from ChartRect, so a click finds the chart drawn under it. WindowProcedure finds the
// object in the window's user data and passes messages to Handle. A menu choice comes back to
// Handle as WM_COMMAND, its id carrying the index of the chart to copy or save.
constexpr wchar_t kWindowClass[] = L"bermwise.charts";
constexpr int kGap = 8;               // pixels at 96 dpi, around and between the charts
constexpr double kFirstScale = 0.75;  // of the charts' own size, when the window opens
constexpr float kCopyScale = 2;       // bitmaps and PNG files: twice the page units, for print
constexpr wchar_t kMessageTitle[] = L"BermWise";

int Dpi(HWND window) {
    HDC screen = GetDC(window);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(window, screen);
    return dpi > 0 ? dpi : 96;
}

// The height the charts take one below the other at scale, with the gaps.
double StackHeight(const std::vector<ChartSheet>& charts, double scale, double gap) {
    double height = gap;
    for (const ChartSheet& chart : charts) height += chart.picture.height * scale + gap;
    return height;
}

// Starts from 1, so callers can divide by the result even when there are no charts.
double WidestChart(const std::vector<ChartSheet>& charts) {
    double widest = 1;
    for (const ChartSheet& chart : charts) widest = std::max(widest, chart.picture.width);
    return widest;
}

}  // namespace

ChartWindow::ChartWindow(HWND owner) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW kind{};
    if (!GetClassInfoExW(instance, kWindowClass, &kind)) {
        kind = {};
        kind.cbSize = sizeof kind;
        // Both styles repaint the whole client area on a size change, since the charts' scale and
        // position depend on its width and its height.
        kind.style = CS_HREDRAW | CS_VREDRAW;
        kind.lpfnWndProc = &ChartWindow::WindowProcedure;
        kind.hInstance = instance;
        kind.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        // The program's own icon where its resources carry one, else the system's.
        kind.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(BERMWISE_IDI_PROGRAM));
        kind.lpszClassName = kWindowClass;
        if (RegisterClassExW(&kind) == 0) throw std::runtime_error("chart window class refused");
    }
    // Clipping the children: the charts' painting leaves the button and the figures alone.
    window_ =
        CreateWindowExW(0, kWindowClass, L"グラフ", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                        CW_USEDEFAULT, CW_USEDEFAULT, 640, 480, owner, nullptr, instance, this);
    if (window_ == nullptr) throw std::runtime_error("the system refused the chart window");
    // The add-in window's Japanese Gothic at 9 points.
    font_ = CreateFontW(-MulDiv(9, Dpi(window_), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                        SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        DEFAULT_PITCH | FF_DONTCARE, L"ＭＳ Ｐゴシック");
    // The controls start at a token size, and PlaceFigures gives them their real place. For a
    // child window the menu argument carries the control's id, which WM_COMMAND later reports.
    const auto child = [&](const wchar_t* windowClass, const wchar_t* text, DWORD style, int id) {
        HWND control = CreateWindowExW(
            0, windowClass, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, window_,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
        if (control != nullptr) {
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        }
        return control;
    };
    reportButton_ =
        child(L"BUTTON", L"報告書を保存", WS_TABSTOP | BS_PUSHBUTTON, BERMWISE_IDC_CMDREPORT);
    // SS_NOPREFIX shows an ampersand in a caption or value as it is, instead of underlining the
    // next letter.
    captions_ = child(L"STATIC", L"", SS_LEFT | SS_NOPREFIX, BERMWISE_IDC_FIGURE_CAPTIONS);
    values_ = child(L"STATIC", L"", SS_RIGHT | SS_NOPREFIX, BERMWISE_IDC_FIGURE_VALUES);
    // The destructor does not run for an object whose constructor throws, so the window and the
    // font are released here.
    if (reportButton_ == nullptr || captions_ == nullptr || values_ == nullptr) {
        DestroyWindow(window_);
        DeleteObject(font_);
        throw std::runtime_error("the system refused the chart window's controls");
    }
}

// The window goes before the font, because its controls draw with it. When the owner's end has
// already destroyed the window, WM_NCDESTROY has set window_ to null and only the font is left to
// delete.
ChartWindow::~ChartWindow() {
    if (window_ != nullptr) DestroyWindow(window_);
    if (font_ != nullptr) DeleteObject(font_);
}

// Rounds to the nearest pixel: the 300 of kFiguresWidth become 375 at 120 dpi.
int ChartWindow::SideWidth() const {
    return static_cast<int>(kFiguresWidth * Dpi(window_) / 96.0 + 0.5);
}

void ChartWindow::PlaceFigures() {
    RECT client{};
    GetClientRect(window_, &client);
    const double pixels = Dpi(window_) / 96.0;
    const int gap = static_cast<int>(kGap * pixels + 0.5);
    // The column keeps its width and sticks to the right edge. With a client area 816 wide at 96
    // dpi, left is 516 and width 292, which leaves a gap of 8 at the edge; the captions then get
    // 175 and the values the remaining 117.
    const int left = std::max<int>(0, client.right - SideWidth());
    const int width = client.right - left - gap;
    const int buttonHeight = static_cast<int>(28 * pixels + 0.5);
    MoveWindow(reportButton_, left, gap, width, buttonHeight, TRUE);
    const int top = gap + buttonHeight + gap;
    const int height = std::max<int>(0, client.bottom - top - gap);
    // The captions take three fifths of the column, the values the rest.
    const int captionWidth = width * 3 / 5;
    MoveWindow(captions_, left, top, captionWidth, height, TRUE);
    MoveWindow(values_, left + captionWidth, top, width - captionWidth, height, TRUE);
}

void ChartWindow::Show(std::span<const ChartSheet> charts, std::span<const FigureRow> figures) {
    // Also true after Hide, so a window brought back is sized and placed anew, while one still on
    // the screen stays where the user put it.
    const bool first = !IsWindowVisible(window_);
    // Copied, because painting, copying and saving need the charts long after the caller's span
    // may be gone.
    charts_.assign(charts.begin(), charts.end());
    std::wstring captions;
    std::wstring values;
    for (const FigureRow& row : figures) {
        captions += Widen(row.caption) + L"\r\n";
        values += Widen(row.value) + L"\r\n";
    }
    SetWindowTextW(captions_, captions.c_str());
    SetWindowTextW(values_, values.c_str());
    if (first) {
        // Three quarters of the charts' size beside the add-in window, smaller where the work
        // area is smaller.
        const double pixels = Dpi(window_) / 96.0;
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        HWND owner = GetWindow(window_, GW_OWNER);
        GetMonitorInfoW(
            MonitorFromWindow(owner != nullptr ? owner : window_, MONITOR_DEFAULTTOPRIMARY),
            &monitor);
        const RECT area = monitor.rcWork;
        const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE));
        // Adjusting an empty client rectangle yields the thickness of the borders and title bar
        // alone, which is taken off the work area here and added to the window's size below.
        RECT frame{0, 0, 0, 0};
        AdjustWindowRectEx(&frame, style, FALSE, 0);
        const double roomX = (area.right - area.left) - (frame.right - frame.left);
        const double roomY = (area.bottom - area.top) - (frame.bottom - frame.top);
        const double gap = kGap * pixels;
        double scale = kFirstScale * pixels;
        // Each limit can only lower the scale. At 96 dpi with room 1000 by 504 and two charts of
        // 800 by 400, the width allows (1000 - 16 - 300) / 800 = 0.855 and the height (504 - 24) /
        // 800 = 0.6, so 0.75 drops to 0.6.
        scale = std::min(scale, (roomX - 2 * gap - SideWidth()) / WidestChart(charts_));
        const double unscaled = StackHeight(charts_, 1, 0);
        const double gaps = StackHeight(charts_, 0, gap);
        if (unscaled > 0) scale = std::min(scale, (roomY - gaps) / unscaled);
        // The room can be smaller than the gaps and the column, which would make the scale zero or
        // negative.
        scale = std::max(scale, 0.1);
        const int width = static_cast<int>(WidestChart(charts_) * scale + 2 * gap + 0.5) +
                          SideWidth() + (frame.right - frame.left);
        const int height =
            static_cast<int>(StackHeight(charts_, scale, gap) + 0.5) + (frame.bottom - frame.top);
        // Without an owner this stays an empty rectangle at the work area's corner, and the window
        // opens there.
        RECT beside{area.left, area.top, area.left, area.top};
        if (owner != nullptr) GetWindowRect(owner, &beside);
        int left = beside.right;
        // Right of the owner if it fits, else left of it: in an area 1920 wide, an owner from 1200
        // to 1800 and a width of 700 would end at 2500, so left becomes 500.
        if (left + width > area.right) left = std::max<int>(area.left, beside.left - width);
        // std::clamp needs its upper bound no lower than its lower one, hence the inner max; a
        // window taller than the work area starts at its top.
        const int top =
            std::clamp<int>(beside.top, area.top, std::max<int>(area.top, area.bottom - height));
        SetWindowPos(window_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    PlaceFigures();
    // New charts may come without any change of size, so the repaint has to be asked for.
    InvalidateRect(window_, nullptr, TRUE);
    ShowWindow(window_, first ? SW_SHOWNORMAL : SW_SHOW);
    SetForegroundWindow(window_);
    UpdateWindow(window_);
}

void ChartWindow::Hide() {
    if (window_ != nullptr) ShowWindow(window_, SW_HIDE);
}

// All charts share one scale, and index must be valid in charts_. With 516 pixels left of the
// column, a gap of 8 and a widest chart of 1000, the scale is 500 / 1000 = 0.5; a chart 600 wide
// is then centred from 108 to 408.
RECT ChartWindow::ChartRect(int index) const {
    RECT client{};
    GetClientRect(window_, &client);
    const double gap = kGap * Dpi(window_) / 96.0;
    const double width = std::max<double>(client.right - client.left - SideWidth(), 1);
    const double height = client.bottom - client.top;
    // The widest chart fills the width, unless the stack would then be taller than the window.
    double scale = (width - 2 * gap) / WidestChart(charts_);
    const double unscaled = StackHeight(charts_, 1, 0);
    if (unscaled > 0) scale = std::min(scale, (height - StackHeight(charts_, 0, gap)) / unscaled);
    // Keeps the scale positive when the window is too small even for the gaps.
    scale = std::max(scale, 0.01);
    double top = gap;
    for (int k = 0; k < index; ++k) {
        top += charts_[static_cast<std::size_t>(k)].picture.height * scale + gap;
    }
    const Picture& picture = charts_[static_cast<std::size_t>(index)].picture;
    const double left = (width - picture.width * scale) / 2;
    return {static_cast<LONG>(left), static_cast<LONG>(top),
            static_cast<LONG>(left + picture.width * scale),
            static_cast<LONG>(top + picture.height * scale)};
}

// Points in the gaps, the margins or the column give -1, as do a rectangle's right and bottom
// edges, which PtInRect leaves out.
int ChartWindow::ChartAt(POINT client) const {
    for (int k = 0; k < static_cast<int>(charts_.size()); ++k) {
        const RECT where = ChartRect(k);
        if (PtInRect(&where, client)) return k;
    }
    return -1;
}

void ChartWindow::Paint() {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window_, &paint);
    RECT client{};
    GetClientRect(window_, &client);
    // Painted off the screen first: the charts appear whole, without flicker.
    HDC memory = CreateCompatibleDC(dc);
    // Made from the window's DC, because a new memory DC holds a monochrome bitmap and a canvas
    // compatible with that would have no colours.
    HBITMAP canvas = CreateCompatibleBitmap(dc, std::max<LONG>(client.right, 1),
                                            std::max<LONG>(client.bottom, 1));
    HGDIOBJ previous = SelectObject(memory, canvas);
    FillRect(memory, &client, GetSysColorBrush(COLOR_BTNFACE));
    // Without GDI+ the window still gets its plain background. The block also ends the Graphics
    // object before the DC it draws on is deleted.
    if (StartGdiplus()) {
        Gdiplus::Graphics graphics(memory);
        graphics.SetPageUnit(Gdiplus::UnitPixel);
        for (int k = 0; k < static_cast<int>(charts_.size()); ++k) {
            const RECT where = ChartRect(k);
            const Picture& picture = charts_[static_cast<std::size_t>(k)].picture;
            // Saved and restored around each chart, so that one chart's shift does not add to the
            // next one's.
            const Gdiplus::GraphicsState state = graphics.Save();
            graphics.TranslateTransform(static_cast<float>(where.left),
                                        static_cast<float>(where.top));
            // The scale is taken back from the whole-pixel rectangle, so the drawing is as wide as
            // the area ChartAt tests.
            PaintPicture(graphics, picture,
                         static_cast<float>(where.right - where.left) /
                             static_cast<float>(std::max(picture.width, 1.0)));
            graphics.Restore(state);
        }
    }
    BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    // A bitmap cannot be deleted while it is selected into a DC, so the former one goes back
    // first.
    SelectObject(memory, previous);
    DeleteObject(canvas);
    DeleteDC(memory);
    EndPaint(window_, &paint);
}

void ChartWindow::Complain(const wchar_t* text) {
    MessageBoxW(window_, text, kMessageTitle, MB_OK | MB_ICONERROR);
}

void ChartWindow::Copy(int index) {
    if (!CopyPictureToClipboard(window_, charts_[static_cast<std::size_t>(index)].picture,
                                kCopyScale)) {
        Complain(L"グラフをクリップボードにコピーできませんでした。");
    }
}

void ChartWindow::Save(int index) {
    const ChartSheet& chart = charts_[static_cast<std::size_t>(index)];
    std::wstring path = Widen(chart.name) + L".svg";
    // The dialog reads the proposed name from this buffer and writes the chosen path over it, so
    // it is padded with zeros to 32768 characters.
    path.resize(std::max<std::size_t>(path.size() + 1, 32768), L'\0');
    // Pairs of label and pattern, each ended by a null; the literal's own terminator adds the
    // second null that closes the list.
    constexpr wchar_t kFilter[] = L"SVG 画像 (*.svg)\0*.svg\0PNG 画像 (*.png)\0*.png\0";
    OPENFILENAMEW ask{};
    ask.lStructSize = sizeof ask;
    ask.hwndOwner = window_;
    ask.lpstrFilter = kFilter;
    ask.nFilterIndex = 1;
    ask.lpstrFile = path.data();
    ask.nMaxFile = static_cast<DWORD>(path.size());
    ask.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER;
    if (!GetSaveFileNameW(&ask)) return;  // cancelled
    // Cuts the padding off, so that the searches and the appended extension work on the path
    // alone.
    path.resize(wcslen(path.c_str()));
    // A name without an extension takes the one of the chosen type.
    const std::size_t slash = path.find_last_of(L"\\/");
    const std::size_t dot = path.find_last_of(L'.');
    // A dot counts only after the last separator: "C:\v1.2\chart" has its dot in the folder and
    // still gets an extension, while "chart.v2" stays as typed. This must come before SaveChart,
    // which picks the format by the name's ending.
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) {
        path += ask.nFilterIndex == 2 ? L".png" : L".svg";
    }
    if (!SaveChart(Narrow(path), chart, kCopyScale)) Complain(L"グラフを保存できませんでした。");
}

LRESULT CALLBACK ChartWindow::WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
    // The last argument of CreateWindowExW arrives here and is kept in the user data; messages
    // that come earlier find no object and get the default handling.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<ChartWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    // The last message a window receives. Clearing window_ keeps the destructor and Hide from
    // using a dead handle.
    if (message == WM_NCDESTROY) {
        self->window_ = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    if (self->window_ == nullptr) self->window_ = window;  // messages before CreateWindowEx returns
    return self->Handle(message, wParam, lParam);
}

LRESULT ChartWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            Paint();
            return 0;
        case WM_ERASEBKGND:
            return 1;  // the paint covers all of it
        case WM_CLOSE:
            // The default handling would destroy the window; hiding it keeps the controls and
            // charts for the next Show.
            Hide();
            return 0;
        case WM_SIZE:
            PlaceFigures();
            break;
        case WM_CTLCOLORSTATIC:  // the figures on the window's own face
            SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
            // A system colour brush belongs to the system, so nobody has to delete it.
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        case WM_CONTEXTMENU: {
            // Screen coordinates are negative on a monitor left of or above the primary one, so
            // the halves are read as signed.
            POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            POINT client = at;
            if (at.x == -1 && at.y == -1) {  // the menu key: the first chart's menu
                client = {1, 1};
                at = client;
                ClientToScreen(window_, &at);
            } else {
                ScreenToClient(window_, &client);
            }
            const int chart = ChartAt(client);
            if (chart < 0) return 0;
            HMENU menu = CreatePopupMenu();
            // The chart's index travels in the command id: the third chart's entry is the base
            // plus 2, and WM_COMMAND subtracts the base again.
            AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(BERMWISE_IDM_CHART_COPY + chart),
                        L"コピー(&C)");
            AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(BERMWISE_IDM_CHART_SAVE + chart),
                        L"名前を付けて保存(&S)...");
            TrackPopupMenu(menu, TPM_RIGHTBUTTON, at.x, at.y, 0, window_, nullptr);
            DestroyMenu(menu);
            return 0;
        }
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            if (id == BERMWISE_IDC_CMDREPORT && HIWORD(wParam) == BN_CLICKED) {
                if (report_) report_();
                return 0;
            }
            const int count = static_cast<int>(charts_.size());
            // Checked against the present number of charts, which is what keeps the index valid
            // for Copy and Save. The copy and save bases must lie at least that many ids apart, or
            // a save command would be taken for a copy.
            if (id >= BERMWISE_IDM_CHART_COPY && id < BERMWISE_IDM_CHART_COPY + count) {
                Copy(id - BERMWISE_IDM_CHART_COPY);
                return 0;
            }
            if (id >= BERMWISE_IDM_CHART_SAVE && id < BERMWISE_IDM_CHART_SAVE + count) {
                Save(id - BERMWISE_IDM_CHART_SAVE);
                return 0;
            }
            break;
        }
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace bermwise::platform::win32
