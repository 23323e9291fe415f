// The desktop's top-level window titles through EnumWindows, against a fake host window made
// here (under Wine EnumWindows sees only Wine's own windows, so the host is played in-process).
// Needs a desktop: CTest runs it on a private X server.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/win32/win32_platform.h"

namespace bermwise::platform::win32 {
namespace {

class FakeHostWindow {
public:
    explicit FakeHostWindow(const wchar_t* title) {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"BermwiseFakeHost";
        RegisterClassW(&windowClass);  // fails harmlessly when it is registered already
        window_ = CreateWindowExW(0, L"BermwiseFakeHost", title, WS_OVERLAPPEDWINDOW, 0, 0, 200,
                                  100, nullptr, nullptr, windowClass.hInstance, nullptr);
    }
    ~FakeHostWindow() {
        if (window_ != nullptr) DestroyWindow(window_);
    }
    FakeHostWindow(const FakeHostWindow&) = delete;
    FakeHostWindow& operator=(const FakeHostWindow&) = delete;
    [[nodiscard]] bool created() const { return window_ != nullptr; }

private:
    HWND window_ = nullptr;
};

std::ptrdiff_t CountOf(const std::vector<std::string>& titles, const std::string& title) {
    return std::count(titles.begin(), titles.end(), title);
}

TEST(Win32WindowList, SeesTheHostsWindowByItsTitleWhileItIsOpen) {
    const std::string title = "現場ソ.kvp - Kolvane";
    Win32WindowList windows;
    {
        FakeHostWindow host(L"現場ソ.kvp - Kolvane");
        const FakeHostWindow untitled(L"");
        ASSERT_TRUE(host.created()) << "no desktop to make a window on";
        const std::vector<std::string> titles = windows.TopLevelTitles();
        EXPECT_EQ(CountOf(titles, title), 1);
        EXPECT_GE(CountOf(titles, ""), 1);  // an untitled window gives an empty text
    }
    EXPECT_EQ(CountOf(windows.TopLevelTitles(), title), 0);
}

}  // namespace
}  // namespace bermwise::platform::win32
