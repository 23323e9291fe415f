// tests/windows/window_driver.cpp - plays the engineer at a Windows program's window, from
// another process and only through window messages, as a test under Wine needs it: waits for
// a top-level window by its title, types into a control, presses keys and buttons, reads the
// rows of a list view and answers message boxes.
//
//   window_driver wait TITLE ID            waits until the window (with control ID) is shown
//   window_driver type TITLE ID TEXT       characters posted to control ID of the window
//   window_driver key TITLE ID KEY         return, escape or tab pressed in control ID
//   window_driver press TITLE ID           button ID of the window clicked
//   window_driver rows TITLE ID COUNT      waits until list view ID holds COUNT rows, then
//                                          prints each as "caption<TAB>value<TAB>image"
//   window_driver answer TITLE             waits for a message box, prints its text, presses OK
//   window_driver host TITLE               shows a window of that title (with a control 1) until
//                                          it is closed: a running host for the installer to see
//   window_driver command TITLE ID         waits for a window of that title (no control needed)
//                                          and sends it menu command ID, returning when handled
//   window_driver clipboard                prints the clipboard's formats, one a line: the
//                                          standard ones by name (enhmetafile, bitmap, dib ...),
//                                          others by number
//
// "The window" is the first visible top-level window with exactly this title that has a
// control ID (for answer: a message box, which has no control 1002 of the installer's dialog).
// Every wait ends after kTimeoutMs; then the exit status is 1 and the reason is on standard
// error. Texts on standard output are UTF-8, one line each.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// The common controls need the types of windows.h first.
#include <commctrl.h>

#include <cstdio>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr DWORD kTimeoutMs = 60000;
constexpr DWORD kPollMs = 50;
constexpr int kInstallFieldId = 1002;  // the first field of the installer's dialog

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), length, nullptr, nullptr);
    return out;
}

void PrintLine(const std::wstring& text) {
    const std::string line = Utf8(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

int Fail(const char* what) {
    std::fprintf(stderr, "window_driver: %s\n", what);
    return 1;
}

std::wstring TextOf(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    const int length = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(length > 0 ? length : 0));
    return text;
}

// Waits until found() gives a window.
template <typename Find>
std::optional<HWND> WaitFor(Find found) {
    const ULONGLONG until = GetTickCount64() + kTimeoutMs;
    do {
        if (HWND window = found(); window != nullptr) return window;
        Sleep(kPollMs);
    } while (GetTickCount64() < until);
    return std::nullopt;
}

// The first visible top-level window titled title for which accept(window) holds.
template <typename Accept>
HWND FindTitled(const std::wstring& title, Accept accept) {
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, nullptr, title.c_str())) != nullptr) {
        if (IsWindowVisible(window) && accept(window)) return window;
    }
    return nullptr;
}

std::optional<HWND> WindowWithControl(const std::wstring& title, int id) {
    return WaitFor(
        [&] { return FindTitled(title, [id](HWND w) { return GetDlgItem(w, id) != nullptr; }); });
}

// The text of a message box: its static controls that carry text (the icon's carries none).
std::wstring MessageText(HWND box) {
    std::wstring text;
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t kind[32] = {};
        GetClassNameW(child, kind, 32);
        if (_wcsicmp(kind, L"Static") == 0 && GetWindowTextLengthW(child) > 0) {
            text += TextOf(child);
        }
    }
    return text;
}

int Type(const std::wstring& title, int id, const std::wstring& text) {
    const auto window = WindowWithControl(title, id);
    if (!window) return Fail("no such window or control");
    HWND control = GetDlgItem(*window, id);
    for (wchar_t unit : text) PostMessageW(control, WM_CHAR, unit, 1);
    return 0;
}

int Key(const std::wstring& title, int id, const std::wstring& name) {
    const WORD key = name == L"return"   ? VK_RETURN
                     : name == L"escape" ? VK_ESCAPE
                     : name == L"tab"    ? VK_TAB
                                         : 0;
    if (key == 0) return Fail("keys are return, escape or tab");
    const auto window = WindowWithControl(title, id);
    if (!window) return Fail("no such window or control");
    HWND control = GetDlgItem(*window, id);
    const UINT scan = MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
    PostMessageW(control, WM_KEYDOWN, key, static_cast<LPARAM>(1 | (scan << 16)));
    PostMessageW(control, WM_KEYUP, key, static_cast<LPARAM>(1 | (scan << 16) | 0xC0000000U));
    return 0;
}

int Press(const std::wstring& title, int id) {
    const auto window = WindowWithControl(title, id);
    if (!window) return Fail("no such window or button");
    PostMessageW(*window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(*window, id)));
    return 0;
}

// A list view of another process keeps its texts there: they are asked for into a buffer in
// that process and read back from it.
class RemoteBuffer {
public:
    RemoteBuffer(HWND window, std::size_t size) : size_(size) {
        DWORD id = 0;
        GetWindowThreadProcessId(window, &id);
        process_ =
            OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, id);
        if (process_ != nullptr) {
            address_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT, PAGE_READWRITE);
        }
    }
    ~RemoteBuffer() {
        if (address_ != nullptr) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
        if (process_ != nullptr) CloseHandle(process_);
    }
    RemoteBuffer(const RemoteBuffer&) = delete;
    RemoteBuffer& operator=(const RemoteBuffer&) = delete;

    [[nodiscard]] bool Usable() const { return address_ != nullptr; }
    [[nodiscard]] char* At(std::size_t offset) const {
        return static_cast<char*>(address_) + offset;
    }
    bool Write(std::size_t offset, const void* bytes, std::size_t size) const {
        return WriteProcessMemory(process_, At(offset), bytes, size, nullptr) != FALSE;
    }
    bool Read(std::size_t offset, void* bytes, std::size_t size) const {
        return ReadProcessMemory(process_, At(offset), bytes, size, nullptr) != FALSE;
    }
    [[nodiscard]] std::size_t Size() const { return size_; }

private:
    HANDLE process_ = nullptr;
    void* address_ = nullptr;
    std::size_t size_;
};

// One column of one row of a list view in another process: its text and its image.
struct ListCell {
    std::wstring text;
    int image = -1;
};

std::optional<ListCell> ReadCell(HWND list, const RemoteBuffer& remote, int row, int column) {
    constexpr std::size_t kTextOffset = sizeof(LVITEMW);
    const std::size_t units = (remote.Size() - kTextOffset) / sizeof(wchar_t);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = row;
    item.iSubItem = column;
    item.pszText = reinterpret_cast<wchar_t*>(remote.At(kTextOffset));
    item.cchTextMax = static_cast<int>(units);
    if (!remote.Write(0, &item, sizeof item)) return std::nullopt;
    if (SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(remote.At(0))) == FALSE) {
        return std::nullopt;
    }
    std::vector<wchar_t> text(units, L'\0');
    LVITEMW answered{};
    if (!remote.Read(kTextOffset, text.data(), units * sizeof(wchar_t)) ||
        !remote.Read(0, &answered, sizeof answered)) {
        return std::nullopt;
    }
    text.back() = L'\0';
    return ListCell{text.data(), answered.iImage};
}

int Rows(const std::wstring& title, int id, int count) {
    const auto window = WaitFor([&]() -> HWND {
        HWND w = FindTitled(title, [id](HWND t) { return GetDlgItem(t, id) != nullptr; });
        if (w == nullptr) return nullptr;
        return SendMessageW(GetDlgItem(w, id), LVM_GETITEMCOUNT, 0, 0) == count ? w : nullptr;
    });
    if (!window) return Fail("the list did not get the rows");
    HWND list = GetDlgItem(*window, id);
    const RemoteBuffer remote(list, sizeof(LVITEMW) + 256 * sizeof(wchar_t));
    if (!remote.Usable()) return Fail("the list's process cannot be reached");
    for (int row = 0; row < count; ++row) {
        const auto caption = ReadCell(list, remote, row, 0);
        const auto value = ReadCell(list, remote, row, 1);
        if (!caption || !value) return Fail("the list's rows cannot be read");
        PrintLine(caption->text + L'\t' + value->text + L'\t' + std::to_wstring(caption->image));
    }
    return 0;
}

int Answer(const std::wstring& title) {
    const auto box = WaitFor([&] {
        return FindTitled(title, [](HWND w) {
            wchar_t kind[16] = {};
            GetClassNameW(w, kind, 16);
            return std::wcscmp(kind, L"#32770") == 0 && GetDlgItem(w, kInstallFieldId) == nullptr;
        });
    });
    if (!box) return Fail("no message box");
    PrintLine(MessageText(*box));
    PostMessageW(*box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(*box, IDOK)));
    return 0;
}

int Host(const std::wstring& title) {
    HWND window = CreateWindowExW(0, L"STATIC", title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                                  0, 200, 80, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) return Fail("the host window cannot be created");
    CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, window,
                    reinterpret_cast<HMENU>(1), GetModuleHandleW(nullptr), nullptr);
    MSG message{};
    while (IsWindow(window) && GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.hwnd == window && message.message == WM_CLOSE) break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

int Command(const std::wstring& title, int id) {
    const auto window = WaitFor([&] { return FindTitled(title, [](HWND) { return true; }); });
    if (!window) return Fail("no such window");
    SendMessageW(*window, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    return 0;
}

int Clipboard() {
    const struct {
        UINT format;
        const wchar_t* name;
    } names[] = {{CF_TEXT, L"text"},
                 {CF_BITMAP, L"bitmap"},
                 {CF_DIB, L"dib"},
                 {CF_DIBV5, L"dibv5"},
                 {CF_ENHMETAFILE, L"enhmetafile"},
                 {CF_METAFILEPICT, L"metafilepict"},
                 {CF_UNICODETEXT, L"unicodetext"},
                 {CF_OEMTEXT, L"oemtext"},
                 {CF_LOCALE, L"locale"},
                 {CF_PALETTE, L"palette"}};
    if (!OpenClipboard(nullptr)) return Fail("the clipboard cannot be opened");
    for (UINT format = EnumClipboardFormats(0); format != 0;
         format = EnumClipboardFormats(format)) {
        std::wstring name = std::to_wstring(format);
        for (const auto& known : names) {
            if (known.format == format) name = known.name;
        }
        PrintLine(name);
    }
    CloseClipboard();
    return 0;
}

int Number(const wchar_t* text) { return static_cast<int>(std::wcstol(text, nullptr, 10)); }

}  // namespace

int wmain(int argc, wchar_t** argv) {
    _setmode(_fileno(stdout), _O_BINARY);  // lines end in LF, as the scripts read them
    const std::vector<std::wstring> args(argv + 1, argv + argc);
    const std::wstring command = args.empty() ? L"" : args[0];
    if (command == L"wait" && args.size() == 3) {
        return WindowWithControl(args[1], Number(argv[3])) ? 0 : Fail("no such window");
    }
    if (command == L"type" && args.size() == 4) return Type(args[1], Number(argv[3]), args[3]);
    if (command == L"key" && args.size() == 4) return Key(args[1], Number(argv[3]), args[3]);
    if (command == L"press" && args.size() == 3) return Press(args[1], Number(argv[3]));
    if (command == L"rows" && args.size() == 4) {
        return Rows(args[1], Number(argv[3]), Number(argv[4]));
    }
    if (command == L"answer" && args.size() == 2) return Answer(args[1]);
    if (command == L"host" && args.size() == 2) return Host(args[1]);
    if (command == L"command" && args.size() == 3) return Command(args[1], Number(argv[3]));
    if (command == L"clipboard" && args.size() == 1) return Clipboard();
    return Fail("usage: wait|type|key|press|rows|answer|host|command TITLE ..., clipboard");
}
