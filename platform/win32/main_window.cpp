// platform/win32/main_window.cpp - the window's controls as Win32 controls, laid out in twips.
#include "platform/win32/main_window.h"

#include <windows.h>
// The common controls need the types of windows.h first.
#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/main_form.h"
#include "platform/win32/chart_window.h"
#include "platform/win32/resource_ids.h"
#include "platform/win32/wide_text.h"

namespace bermwise::platform::win32 {
namespace {

constexpr int kBoxes = static_cast<int>(form::kBoxes.size());
constexpr int kButtons = static_cast<int>(form::kButtons.size());
constexpr wchar_t kWindowClass[] = L"bermwise.frmmain";
// No clipping of the children: Frame1 paints only its border and caption, the window's
// background shows through it, as in a dialog box.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr int kButtonIds[kButtons] = {IDOK, IDCANCEL};

// The window's own dpi where the system can tell it (each monitor may have its own), else the
// screen's, which is what a program that declares itself dpi-aware is given.
UINT WindowDpi(HWND window) {
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    const FARPROC found = GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow");
    if (found != nullptr) {
        const auto getDpi =
            reinterpret_cast<GetDpiForWindowFunction>(reinterpret_cast<void (*)()>(found));
        if (const UINT dpi = getDpi(window); dpi != 0) return dpi;
    }
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

// A twip is 1/1440 inch; the form's numbers become pixels at the window's dpi (15 twips to the
// pixel at 96 dpi), rounded to the nearest pixel.
class Twips {
public:
    explicit Twips(UINT dpi) : dpi_(static_cast<int>(dpi)) {}
    [[nodiscard]] int Pixels(int twips) const { return MulDiv(twips, dpi_, 1440); }
    [[nodiscard]] RECT Rect(const form::TwipsRect& r) const {
        return {Pixels(r.left), Pixels(r.top), Pixels(r.left) + Pixels(r.width),
                Pixels(r.top) + Pixels(r.height)};
    }
    [[nodiscard]] int Dpi() const { return dpi_; }

private:
    int dpi_;
};

// The keys of ImageList1 and their icons, in the image order of the list.
struct ListIcon {
    const char* key;
    int resource;
};
constexpr ListIcon kListIcons[] = {{"error", BERMWISE_IDI_LIST_ERROR},
                                   {"standard", BERMWISE_IDI_LIST_STANDARD},
                                   {"file", BERMWISE_IDI_LIST_FILE},
                                   {"success", BERMWISE_IDI_LIST_SUCCESS}};

// The whole text of a control.
std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    const int length = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(length > 0 ? length : 0));
    return text;
}

std::size_t Box(int index) {
    assert(index >= 0 && index < kBoxes && "txtLev has the boxes 0 to 2");
    return static_cast<std::size_t>(index);
}

std::size_t Button(int index) {
    assert(index >= 0 && index < kButtons && "Command1 has the buttons 0 and 1");
    return static_cast<std::size_t>(index);
}

}  // namespace

class Win32MainWindow::Form {
public:
    Form();
    ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    void Run();
    void FocusBox(int index);
    void SetToolTip(int index, const std::wstring& text);
    void SetButtonsEnabled(bool enabled);
    void SetWaitCursor(bool waiting);
    [[nodiscard]] HWND Window() const noexcept { return window_; }
    // The chart window's 報告書を保存, heard like the form's own buttons.
    void ReportClicked() {
        Raise([](MainViewEvents& e) { e.cmdReport_Click(); });
    }
    void Close() {
        closed_ = true;
        PostMessageW(window_, WM_NULL, 0, 0);  // wakes the loop, which then ends
    }

    MainViewEvents* events = nullptr;
    std::array<HWND, kBoxes> boxes{};
    std::array<HWND, kButtons> buttons{};
    HWND graph = nullptr;
    std::unique_ptr<ChartWindow> charts;  // made on first use
    HWND list = nullptr;
    HWND progress = nullptr;
    std::array<int, std::size(kListIcons)> imageOfIcon{};

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    static LRESULT CALLBACK BoxProcedure(HWND box, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR index, DWORD_PTR form);
    static LRESULT CALLBACK ListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR id, DWORD_PTR form);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    HWND Child(const wchar_t* kind, const wchar_t* text, DWORD style, DWORD extendedStyle,
               const RECT& where, int id);
    void CreateControls(const Twips& tw);
    void LoadListIcons();
    [[nodiscard]] bool Inside(HWND other) const {
        return other != nullptr && (other == window_ || IsChild(window_, other));
    }
    void BoxGotFocus(int index, HWND previous);
    void BoxLostFocus(int index, HWND next);
    // Runs one event of the presenter; whatever escapes it ends the loop and leaves Run(), so
    // that no exception crosses the system's frames.
    template <typename Event>
    void Raise(Event&& event) {
        if (events == nullptr) return;
        try {
            event(*events);
        } catch (...) {
            failure_ = std::current_exception();
            Close();
        }
    }

    HWND window_ = nullptr;
    HWND toolTip_ = nullptr;
    HFONT font_ = nullptr;
    HWND lastFocus_ = nullptr;        // the control to give the focus back to on activation
    HWND focusBeforeBusy_ = nullptr;  // a button that lost the focus when it was disabled
    int initialBox_ = 0;
    std::array<bool, kButtons> hasToolTip_{};
    bool quietFocus_ = false;     // the program moves the focus and does the rest itself
    bool clickEntering_ = false;  // a click brings the focus into a box; told after the click
    bool waiting_ = false;
    bool closed_ = false;
    std::exception_ptr failure_;
};

Win32MainWindow::Form::Form() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS |
                                                       ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    WNDCLASSEXW kind{};
    if (!GetClassInfoExW(instance, kWindowClass, &kind)) {
        kind = {};
        kind.cbSize = sizeof kind;
        kind.lpfnWndProc = &Form::WindowProcedure;
        kind.hInstance = instance;
        kind.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        kind.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        kind.lpszClassName = kWindowClass;
        if (RegisterClassExW(&kind) == 0) throw std::runtime_error("window class refused");
    }
    window_ = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kWindowClass,
                              Widen(form::kTitle).c_str(), kWindowStyle, CW_USEDEFAULT,
                              CW_USEDEFAULT, 0, 0, nullptr, nullptr, instance, this);
    if (window_ == nullptr)
        throw std::runtime_error("no display for the window (the system refused to create it)");

    const Twips tw(WindowDpi(window_));
    RECT frame{0, 0, tw.Pixels(form::kInnerWidth), tw.Pixels(form::kInnerHeight)};
    AdjustWindowRectEx(&frame, kWindowStyle, FALSE, WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT);
    SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The form's Japanese Gothic at 9 points, for every control.
    font_ = CreateFontW(-MulDiv(9, tw.Dpi(), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                        SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        DEFAULT_PITCH | FF_DONTCARE, L"ＭＳ Ｐゴシック");
    try {
        CreateControls(tw);
    } catch (...) {
        DestroyWindow(window_);  // a half-built window is no window (its font goes with it)
        DeleteObject(font_);
        throw;
    }
}

Win32MainWindow::Form::~Form() {
    SetWaitCursor(false);
    charts.reset();  // before the window that owns it
    if (toolTip_ != nullptr) DestroyWindow(toolTip_);
    if (window_ != nullptr) DestroyWindow(window_);
    if (font_ != nullptr) DeleteObject(font_);
}

HWND Win32MainWindow::Form::Child(const wchar_t* kind, const wchar_t* text, DWORD style,
                                  DWORD extendedStyle, const RECT& where, int id) {
    HWND control = CreateWindowExW(
        extendedStyle, kind, text, WS_CHILD | WS_VISIBLE | style, where.left, where.top,
        where.right - where.left, where.bottom - where.top, window_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    if (control == nullptr) throw std::runtime_error("a control of the window cannot be created");
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    return control;
}

void Win32MainWindow::Form::CreateControls(const Twips& tw) {
    // Created in the focus order: the dialog manager's Tab walks the tab stops in this order.
    Child(L"STATIC", Widen(form::kProgressLabel.caption).c_str(), SS_LEFT, 0,
          tw.Rect(form::kProgressLabel.where), -1);
    progress =
        Child(PROGRESS_CLASSW, L"", 0, 0, tw.Rect(form::kProgressBar), BERMWISE_IDC_PROGRESSBAR1);
    SendMessageW(progress, PBM_SETRANGE32, 0, 100);
    // The group box is no parent: what stands in it is placed in the window from its corner.
    Child(L"BUTTON", Widen(form::kFrameCaption).c_str(), BS_GROUPBOX, 0, tw.Rect(form::kFrame), -1);
    for (int i = 0; i < kBoxes; ++i) {
        const form::FormBox& row = form::kBoxes[static_cast<std::size_t>(i)];
        Child(L"STATIC", Widen(row.label.caption).c_str(), SS_LEFT, 0,
              tw.Rect(form::InWindow(row.label.where)), -1);
        HWND box =
            Child(L"EDIT", Widen(row.text).c_str(), WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL,
                  WS_EX_CLIENTEDGE, tw.Rect(form::InWindow(row.where)), BERMWISE_IDC_TXTLEV0 + i);
        SetWindowSubclass(box, &Form::BoxProcedure, static_cast<UINT_PTR>(i),
                          reinterpret_cast<DWORD_PTR>(this));
        boxes[static_cast<std::size_t>(i)] = box;
    }

    // A report of the last run, not a control one works in: no tab stop, and clicks do not
    // take the focus from the boxes (see ListProcedure).
    list = Child(WC_LISTVIEWW, L"", LVS_REPORT | LVS_SINGLESEL | LVS_NOSORTHEADER, WS_EX_CLIENTEDGE,
                 tw.Rect(form::kList), BERMWISE_IDC_LISTVIEW1);
    SetWindowSubclass(list, &Form::ListProcedure, 0, reinterpret_cast<DWORD_PTR>(this));
    LoadListIcons();

    for (int i = 0; i < kButtons; ++i) {
        const auto at = static_cast<std::size_t>(i);
        buttons[at] = Child(L"BUTTON", Widen(form::kButtons[at].caption).c_str(),
                            WS_TABSTOP | (i == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), 0,
                            tw.Rect(form::kButtons[at].where), kButtonIds[at]);
    }
    graph = Child(L"BUTTON", Widen(form::kGraphButton.caption).c_str(),
                  WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON, 0, tw.Rect(form::kGraphButton.where),
                  BERMWISE_IDC_CMDGRAPH);

    toolTip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                               WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    if (toolTip_ != nullptr) {
        SendMessageW(toolTip_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    }
}

void Win32MainWindow::Form::LoadListIcons() {
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK,
                                         static_cast<int>(std::size(kListIcons)), 0);
    for (std::size_t i = 0; i < std::size(kListIcons); ++i) {
        imageOfIcon[i] = I_IMAGENONE;
        auto* icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr),
                                                   MAKEINTRESOURCEW(kListIcons[i].resource),
                                                   IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
        if (images != nullptr && icon != nullptr) imageOfIcon[i] = ImageList_AddIcon(images, icon);
        if (icon != nullptr) DestroyIcon(icon);
    }
    // The list owns the image list from here on and destroys it with itself.
    if (images != nullptr) {
        SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
    }
}

void Win32MainWindow::Form::Run() {
    // Centred on the work area of the window's monitor.
    RECT frame{};
    GetWindowRect(window_, &frame);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
        const RECT& area = monitor.rcWork;
        const int width = frame.right - frame.left;
        const int height = frame.bottom - frame.top;
        SetWindowPos(window_, nullptr, area.left + (area.right - area.left - width) / 2,
                     area.top + (area.bottom - area.top - height) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(window_, SW_SHOWNORMAL);
    SetForegroundWindow(window_);
    UpdateWindow(window_);

    MSG message{};
    while (!closed_) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got <= 0) {
            // WM_QUIT belongs to the program's loop, whoever runs it next.
            if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        // The dialog manager gives the window Tab, Enter and Esc.
        if (!IsDialogMessageW(window_, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    ShowWindow(window_, SW_HIDE);
    if (charts != nullptr) charts->Hide();
    if (failure_) std::rethrow_exception(failure_);
}

void Win32MainWindow::Form::FocusBox(int index) {
    initialBox_ = index;
    HWND box = boxes[Box(index)];
    lastFocus_ = box;
    // Before the window is shown the box is only remembered: activation gives it the focus.
    if (!IsWindowVisible(window_)) return;
    quietFocus_ = true;
    SetFocus(box);
    quietFocus_ = false;
}

void Win32MainWindow::Form::SetToolTip(int index, const std::wstring& text) {
    if (toolTip_ == nullptr) return;
    const std::size_t at = Button(index);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(buttons[at]);
    tool.lpszText = const_cast<wchar_t*>(text.c_str());  // the tool tip keeps its own copy
    SendMessageW(toolTip_, hasToolTip_[at] ? TTM_UPDATETIPTEXTW : TTM_ADDTOOLW, 0,
                 reinterpret_cast<LPARAM>(&tool));
    hasToolTip_[at] = true;
}

namespace {

// Removes the keys and clicks (in the window and on its frame: the close box) that were queued
// while the program was busy.
void DiscardQueuedInput() {
    MSG message{};
    const std::pair<UINT, UINT> ranges[] = {{WM_KEYFIRST, WM_KEYLAST},
                                            {WM_MOUSEFIRST, WM_MOUSELAST},
                                            {WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK}};
    for (const auto& [first, last] : ranges) {
        while (PeekMessageW(&message, nullptr, first, last, PM_REMOVE)) {
        }
    }
}

}  // namespace

void Win32MainWindow::Form::SetButtonsEnabled(bool enabled) {
    // A run is over: what the engineer typed or clicked while it worked (Enter, Esc, the close
    // box) was queued, not meant for the window as it is now, and is dropped rather than
    // replayed as another run or a closing.
    if (enabled && !IsWindowEnabled(buttons[0])) DiscardQueuedInput();
    // A disabled control cannot keep the focus; the button that had it gets it back afterwards,
    // so the keyboard still works when the run is over.
    if (!enabled) {
        HWND focus = GetFocus();
        for (HWND button : buttons) {
            if (button == focus) focusBeforeBusy_ = button;
        }
    }
    for (HWND button : buttons) EnableWindow(button, enabled ? TRUE : FALSE);
    if (enabled && focusBeforeBusy_ != nullptr) {
        HWND focus = GetFocus();
        if ((focus == nullptr || focus == window_) && GetActiveWindow() == window_) {
            SetFocus(focusBeforeBusy_);
        }
        focusBeforeBusy_ = nullptr;
    }
}

void Win32MainWindow::Form::SetWaitCursor(bool waiting) {
    if (waiting == waiting_) return;
    waiting_ = waiting;
    // Now, not at the next mouse move: the program takes no input while it is busy.
    SetCursor(LoadCursorW(nullptr, waiting ? IDC_WAIT : IDC_ARROW));
}

void Win32MainWindow::Form::BoxGotFocus(int index, HWND previous) {
    // Activation (the window shown, or the engineer coming back from another program or a
    // message box) restores the focus from outside the window: that is no entering of the box.
    if (quietFocus_ || clickEntering_ || !Inside(previous)) return;
    Raise([index](MainViewEvents& e) { e.txtLev_GotFocus(index); });
}

void Win32MainWindow::Form::BoxLostFocus(int index, HWND next) {
    // Only a move to another control of the window leaves the box; another program, a menu or
    // a message box taking the focus does not.
    if (!Inside(next)) return;
    Raise([index](MainViewEvents& e) { e.txtLev_LostFocus(index); });
}

LRESULT CALLBACK Win32MainWindow::Form::WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                                        LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* form = reinterpret_cast<Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (form == nullptr || form->window_ != window) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return form->Handle(message, wParam, lParam);
}

LRESULT Win32MainWindow::Form::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            for (int i = 0; i < kButtons; ++i) {
                if (id != kButtonIds[i] || HIWORD(wParam) != BN_CLICKED) continue;
                if (IsWindowEnabled(buttons[static_cast<std::size_t>(i)])) {
                    Raise([i](MainViewEvents& e) { e.Command1_Click(i); });
                }
                return 0;
            }
            if (id == BERMWISE_IDC_CMDGRAPH && HIWORD(wParam) == BN_CLICKED) {
                if (IsWindowEnabled(graph)) Raise([](MainViewEvents& e) { e.cmdGraph_Click(); });
                return 0;
            }
            break;
        }
        case DM_GETDEFID: {
            // Enter presses the button that has the focus, else the start button.
            HWND focus = GetFocus();
            const int id = focus == buttons[1] ? IDCANCEL
                           : focus == graph    ? BERMWISE_IDC_CMDGRAPH
                                               : IDOK;
            return MAKELRESULT(id, DC_HASDEFID);
        }
        case WM_CLOSE:
            // The close box is the close button, and does nothing while it is disabled.
            if (IsWindowEnabled(buttons[1])) {
                Raise([](MainViewEvents& e) { e.Command1_Click(1); });
            }
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                if (HWND focus = GetFocus(); focus != nullptr && IsChild(window_, focus)) {
                    lastFocus_ = focus;
                }
            } else if (HIWORD(wParam) == 0) {  // not minimised
                HWND target = lastFocus_ != nullptr && IsWindow(lastFocus_)
                                  ? lastFocus_
                                  : boxes[static_cast<std::size_t>(initialBox_)];
                SetFocus(target);
            }
            return 0;
        case WM_SETCURSOR:
            if (waiting_) {
                SetCursor(LoadCursorW(nullptr, IDC_WAIT));
                return TRUE;
            }
            break;
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

LRESULT CALLBACK Win32MainWindow::Form::BoxProcedure(HWND box, UINT message, WPARAM wParam,
                                                     LPARAM lParam, UINT_PTR index,
                                                     DWORD_PTR formData) {
    auto& form = *reinterpret_cast<Form*>(formData);
    const int boxIndex = static_cast<int>(index);
    switch (message) {
        case WM_SETFOCUS: {
            const LRESULT result = DefSubclassProc(box, message, wParam, lParam);
            form.BoxGotFocus(boxIndex, reinterpret_cast<HWND>(wParam));
            return result;
        }
        case WM_KILLFOCUS: {
            const LRESULT result = DefSubclassProc(box, message, wParam, lParam);
            form.BoxLostFocus(boxIndex, reinterpret_cast<HWND>(wParam));
            return result;
        }
        case WM_LBUTTONDOWN: {
            // The click places the caret after the focus came in; entering the box is told
            // after it, so that what entering does (selecting the text) is not undone.
            const bool entering = GetFocus() != box;
            form.clickEntering_ = entering;
            const LRESULT result = DefSubclassProc(box, message, wParam, lParam);
            form.clickEntering_ = false;
            if (entering && GetFocus() == box) {
                form.Raise([boxIndex](MainViewEvents& e) { e.txtLev_GotFocus(boxIndex); });
            }
            return result;
        }
        case WM_NCDESTROY:
            RemoveWindowSubclass(box, &Form::BoxProcedure, index);
            break;
        default:
            break;
    }
    return DefSubclassProc(box, message, wParam, lParam);
}

LRESULT CALLBACK Win32MainWindow::Form::ListProcedure(HWND list, UINT message, WPARAM wParam,
                                                      LPARAM lParam, UINT_PTR id,
                                                      DWORD_PTR /*form*/) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
            return 0;  // no selection, no focus: the list only shows (its scroll bars still work)
        case WM_NCDESTROY:
            RemoveWindowSubclass(list, &Form::ListProcedure, id);
            break;
        default:
            break;
    }
    return DefSubclassProc(list, message, wParam, lParam);
}

Win32MainWindow::Win32MainWindow() : form_(std::make_unique<Form>()) {}

Win32MainWindow::~Win32MainWindow() = default;

void Win32MainWindow::SetEvents(MainViewEvents& events) noexcept { form_->events = &events; }

void Win32MainWindow::Run() { form_->Run(); }

std::string Win32MainWindow::txtLev(int index) {
    return Narrow(WindowText(form_->boxes[Box(index)]));
}

void Win32MainWindow::SetTxtLev(int index, const std::string& text) {
    HWND box = form_->boxes[Box(index)];
    SetWindowTextW(box, Widen(text).c_str());
    const auto end = static_cast<WPARAM>(GetWindowTextLengthW(box));
    SendMessageW(box, EM_SETSEL, end, static_cast<LPARAM>(end));
}

void Win32MainWindow::SelectAll(int index) {
    SendMessageW(form_->boxes[Box(index)], EM_SETSEL, 0, -1);
}

void Win32MainWindow::FocusTxtLev(int index) { form_->FocusBox(index); }

void Win32MainWindow::SetToolTip(int index, const std::string& text) {
    form_->SetToolTip(index, Widen(text));
}

void Win32MainWindow::SetListColumns(const std::string& item, const std::string& value) {
    HWND list = form_->list;
    while (SendMessageW(list, LVM_DELETECOLUMN, 0, 0) != FALSE) {
    }
    // Half of the inside of the list each; the second column takes the odd pixel.
    RECT inside{};
    GetClientRect(list, &inside);
    const int half = (inside.right - inside.left) / 2;
    const std::wstring headings[2] = {Widen(item), Widen(value)};
    const int widths[2] = {half, inside.right - inside.left - half};
    const int formats[2] = {LVCFMT_LEFT, LVCFMT_CENTER};
    for (int i = 0; i < 2; ++i) {
        const auto at = static_cast<std::size_t>(i);
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        column.fmt = formats[at];
        column.cx = widths[at];
        column.pszText = const_cast<wchar_t*>(headings[at].c_str());
        column.iSubItem = i;
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(&column));
    }
}

void Win32MainWindow::SetListRows(std::span<const MainViewRow> rows) {
    HWND list = form_->list;
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    int at = 0;
    for (const MainViewRow& row : rows) {
        int image = I_IMAGENONE;
        for (std::size_t i = 0; i < std::size(kListIcons); ++i) {
            if (row.icon == kListIcons[i].key) image = form_->imageOfIcon[i];
        }
        std::wstring caption = Widen(row.caption);
        std::wstring value = Widen(row.value);
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = at;
        item.pszText = caption.data();
        item.iImage = image;
        const auto inserted = static_cast<int>(
            SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        LVITEMW second{};
        second.iSubItem = 1;
        second.pszText = value.data();
        SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(inserted),
                     reinterpret_cast<LPARAM>(&second));
        ++at;
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

void Win32MainWindow::SetProgressRange(int minimum, int maximum) {
    SendMessageW(form_->progress, PBM_SETRANGE32, static_cast<WPARAM>(minimum),
                 static_cast<LPARAM>(maximum));
}

void Win32MainWindow::SetProgressValue(int value) {
    SendMessageW(form_->progress, PBM_SETPOS, static_cast<WPARAM>(value), 0);
}

void Win32MainWindow::SetButtonsEnabled(bool enabled) { form_->SetButtonsEnabled(enabled); }

void Win32MainWindow::SetWaitCursor(bool waiting) { form_->SetWaitCursor(waiting); }

void Win32MainWindow::SetGraphEnabled(bool enabled) {
    EnableWindow(form_->graph, enabled ? TRUE : FALSE);
}

void Win32MainWindow::ShowCharts(std::span<const ChartSheet> charts,
                                 std::span<const FigureRow> figures) {
    if (form_->charts == nullptr) {
        form_->charts = std::make_unique<ChartWindow>(form_->Window());
        form_->charts->OnReport([form = form_.get()] { form->ReportClicked(); });
    }
    form_->charts->Show(charts, figures);
}

std::optional<std::string> Win32MainWindow::ChooseReportPath(const std::string& suggested) {
    std::wstring path = Widen(suggested);
    path.resize(std::max<std::size_t>(path.size() + 1, 32768), L'\0');
    constexpr wchar_t kFilter[] = L"HTML 文書 (*.html)\0*.html\0";
    OPENFILENAMEW ask{};
    ask.lStructSize = sizeof ask;
    ask.hwndOwner = form_->charts != nullptr ? form_->charts->Handle() : form_->Window();
    ask.lpstrFilter = kFilter;
    ask.nFilterIndex = 1;
    ask.lpstrFile = path.data();
    ask.nMaxFile = static_cast<DWORD>(path.size());
    ask.lpstrDefExt = L"html";  // a name without an extension becomes an HTML file
    ask.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER;
    if (!GetSaveFileNameW(&ask)) return std::nullopt;  // cancelled
    path.resize(wcslen(path.c_str()));
    return Narrow(path);
}

void Win32MainWindow::Repaint() {
    RedrawWindow(form_->Window(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // Messages other threads and programs send to the window are answered; a peek also tells
    // the system the program is alive. Posted messages and input stay queued.
    MSG message{};
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
}

void Win32MainWindow::Close() { form_->Close(); }

}  // namespace bermwise::platform::win32
