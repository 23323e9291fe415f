// tests/installer/host_detection_test.cpp - whether the host runs, told from the window titles
// of a private X server.
#include <gtest/gtest.h>

#include <string>

#include "installer/installer.h"
#include "platform/posix/x11_windows.h"
#include "tests/installer/installer_fakes.h"
#include "tests/platform/x11_test_display.h"

namespace bermwise::installer {
namespace {

TEST(HostDetection, TheHostsWindowTitleOnTheDisplayTellsThatItRuns) {
    test::TestDisplay display;
    BERMWISE_START_TEST_DISPLAY(display);
    const struct {
        const char* title;
        bool running;
    } cases[] = {
        {"site.kvp - Kolvane", true},
        {"site.kvp -Kolvane", false},  // the hyphen without its blanks
        {"site.kvp - Kolvane [読み取り専用]", true},
        {"site.kvp - KOLVANE", false},
    };
    test::InstallerFakes fakes;
    platform::posix::X11WindowList windows(display.Name());
    const installer::InstallerPlatform os = fakes.Platform();
    Installer installer(
        {os.registry, os.files, os.programs, os.process, os.dialogs, os.installDialog, windows},
        {});
    display.MakeWindow("端末");  // some other program's window is always there
    EXPECT_FALSE(installer.HostRunning());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const Window window = display.MakeWindow(std::nullopt, std::string(c.title));
        EXPECT_EQ(installer.HostRunning(), c.running);
        display.Destroy(window);
    }
}

}  // namespace
}  // namespace bermwise::installer
