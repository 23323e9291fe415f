// tests/platform/x11_windows_test.cpp - window titles read from a private X server.
#include "platform/posix/x11_windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/platform/x11_test_display.h"

namespace bermwise::platform::posix {
namespace {

using test::TestDisplay;

std::vector<std::string> Sorted(std::vector<std::string> titles) {
    std::sort(titles.begin(), titles.end());
    return titles;
}

TEST(X11WindowList, NoDisplayMeansNoWindows) {
    for (const char* name : {":9876", "not a display"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(X11WindowList(name).TopLevelTitles().empty());
        EXPECT_FALSE(X11DisplayReachable(name));
    }
}

TEST(X11WindowList, WithoutAWindowManagerTheRootsChildrenAreTheTopLevelWindows) {
    TestDisplay display;
    BERMWISE_START_TEST_DISPLAY(display);
    display.MakeWindow("site.kvp - Kolvane");
    display.MakeWindow("old name", "site.kvp - Kolvane [読み取り専用]");  // UTF-8 name wins
    display.MakeWindow(std::nullopt, "盛土");
    display.MakeWindowUtf8WmName("計算 - Kolvane");  // WM_NAME only, not in Latin-1
    display.MakeWindow(std::nullopt);                // no title at all

    EXPECT_TRUE(X11DisplayReachable(display.Name()));
    EXPECT_EQ(Sorted(X11WindowList(display.Name()).TopLevelTitles()),
              Sorted({"site.kvp - Kolvane", "site.kvp - Kolvane [読み取り専用]", "盛土",
                      "計算 - Kolvane", ""}));
}

TEST(X11WindowList, AWindowManagersClientListNamesTheWindows) {
    TestDisplay display;
    BERMWISE_START_TEST_DISPLAY(display);
    // Under a window manager the root's children are its frames; the clients are listed.
    display.MakeWindow("frame");
    const Window editor = display.MakeWindow("site.kvp - Kolvane");
    const Window terminal = display.MakeWindow(std::nullopt, "端末");
    display.SetClientList({terminal, editor});

    EXPECT_EQ(X11WindowList(display.Name()).TopLevelTitles(),
              (std::vector<std::string>{"端末", "site.kvp - Kolvane"}));
}

int IgnoringHandler(Display*, XErrorEvent*) { return 0; }

TEST(X11WindowList, AWindowThatIsGoneCostsOnlyItsTitle) {
    TestDisplay display;
    BERMWISE_START_TEST_DISPLAY(display);
    const Window gone = display.MakeWindow("closing");
    const Window host = display.MakeWindow("site.kvp - Kolvane");
    display.SetClientList({gone, host});
    display.Destroy(gone);  // still in the list, as when it closes while we read

    XSetErrorHandler(nullptr);  // Xlib's default handler ends the program on any error
    EXPECT_EQ(X11WindowList(display.Name()).TopLevelTitles(),
              (std::vector<std::string>{"", "site.kvp - Kolvane"}));

    XSetErrorHandler(IgnoringHandler);
    (void)X11WindowList(display.Name()).TopLevelTitles();
    EXPECT_EQ(XSetErrorHandler(nullptr), IgnoringHandler);  // the caller's handler is back
}

}  // namespace
}  // namespace bermwise::platform::posix
