// tests/qt/installer_no_display_test.cpp - the Qt backends in a process without Qt running, as
// `install` is where no display can be reached.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/qt/gui_session.h"
#include "platform/qt/install_dialog.h"
#include "platform/qt/qt_dialogs.h"
#include "tests/installer/installer_fakes.h"

namespace bermwise::platform::qt {
namespace {

// main()'s arguments as Qt keeps them for the life of the session.
struct Arguments {
    int argc = 1;
    char name[8] = "install";
    char* argv[2] = {name, nullptr};
};

TEST(QtBackendsWithoutDisplay, MessagesGoToTheFallbackAndTheDialogIsNotShown) {
    ASSERT_FALSE(WidgetsRunning());
    test::FakeDialogs fallback;
    QtDialogs messages(fallback);
    messages.ShowMessage("Install", "無効なパラメータです。", MessageIcon::Error);
    EXPECT_EQ(fallback.messages, (std::vector<test::FakeDialogs::Message>{
                                     {"Install", "無効なパラメータです。", MessageIcon::Error}}));

    bool started = false;
    QtInstallDialogs dialog;
    EXPECT_FALSE(dialog.RunInstallDialog(InstallDialogContent{}, [&] { started = true; }));
    EXPECT_FALSE(started);
}

TEST(QtBackendsWithoutDisplay, NoSessionStartsWithoutAPlatformOrAnXDisplay) {
    ::unsetenv("QT_QPA_PLATFORM");
    ::setenv("DISPLAY", ":9876", 1);  // named, but no server there
    Arguments args;
    const GuiSession session(args.argc, args.argv);
    EXPECT_FALSE(session.Active());
    EXPECT_FALSE(WidgetsRunning());
}

TEST(QtBackendsWithoutDisplay, WhatNeedsNoDisplayNeverStartsQt) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);  // a display that works is not even asked
    Arguments args;
    const GuiSession session(args.argc, args.argv, false);
    EXPECT_FALSE(session.Active());
    EXPECT_FALSE(session.ConnectionFailed());
    EXPECT_FALSE(WidgetsRunning());
}

TEST(QtBackendsWithoutDisplay, AConnectionThatFailsIsNoDisplayNotAnAbort) {
    // Qt's own connection fails where ours would have been made: before, Qt ended the process.
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("DISPLAY", ":61234", 1);
    Arguments args;
    {
        const GuiSession session(args.argc, args.argv);
        EXPECT_FALSE(session.Active());
        EXPECT_TRUE(session.ConnectionFailed());
        EXPECT_FALSE(WidgetsRunning());
        test::FakeDialogs fallback;
        QtDialogs messages(fallback);
        messages.ShowMessage("Install", "無効なパラメータです。", MessageIcon::Error);
        EXPECT_EQ(fallback.messages.size(), 1u);  // to standard error, answered at once
    }
    EXPECT_STREQ(::getenv("QT_QPA_PLATFORM"), "xcb");  // the environment as it was given
}

TEST(QtBackendsWithoutDisplay, ANamedPlatformStartsTheSession) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    Arguments args;
    const GuiSession session(args.argc, args.argv);
    EXPECT_TRUE(session.Active());
    EXPECT_TRUE(WidgetsRunning());
}

}  // namespace
}  // namespace bermwise::platform::qt
