// tests/windows/install_dialog_test.cpp - the installer's dialog from its resource on a Wine
// desktop: the content's texts in their controls, the icons, the buttons, start calling the
// install once before the dialog closes, cancel and the close box calling nothing. Needs a
// desktop (run by desktop_e2e.sh), and the installer's resources linked in.
#include "platform/win32/install_dialog.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>

#include "platform/platform.h"
#include "platform/win32/resource_ids.h"

namespace bermwise {
namespace {

using platform::InstallDialogContent;
using platform::win32::Win32InstallDialogs;

InstallDialogContent Content(int fields) {
    InstallDialogContent content{
        "Install", "以下のKolvane用アドインモジュールをインストールします。", {}, "開始", "ｷｬﾝｾﾙ"};
    const char* labels[] = {"名称:", "バージョン:", "提供元:", "説明:"};
    const char* values[] = {"bermwise", "2.00", "Fernhollow co.",
                            "計算最終日に確保する盛土標高を計算"};
    for (int i = 0; i < fields; ++i) content.fields.push_back({labels[i], values[i]});
    return content;
}

std::wstring Text(HWND control) {
    wchar_t text[128] = {};
    GetWindowTextW(control, text, 128);
    return text;
}

// What the dialog showed while it was open, seen from a timer that the dialog's loop runs.
struct Seen {
    std::wstring caption;
    std::wstring instruction;
    std::wstring fields[BERMWISE_INSTALL_FIELDS];
    std::wstring captions[BERMWISE_INSTALL_FIELDS];
    bool visible[BERMWISE_INSTALL_FIELDS] = {};
    bool readOnly[BERMWISE_INSTALL_FIELDS] = {};
    std::wstring start;
    std::wstring cancel;
    bool startIsDefault = false;
    bool smallIcon = false;
    bool largeIcon = false;
    bool centred = false;
};

Seen* seen = nullptr;
UINT answer = 0;  // the message the timer sends the dialog once it has looked

void CALLBACK LookAndAnswer(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = FindWindowW(L"#32770", L"Install");
    if (dialog == nullptr || !IsWindowVisible(dialog)) return;  // not open yet
    KillTimer(nullptr, timer);
    Seen& s = *seen;
    s.caption = Text(dialog);
    s.instruction = Text(GetDlgItem(dialog, BERMWISE_IDC_INSTRUCTION));
    for (int i = 0; i < BERMWISE_INSTALL_FIELDS; ++i) {
        HWND field = GetDlgItem(dialog, BERMWISE_IDC_FIRST_FIELD + i);
        s.fields[i] = Text(field);
        s.captions[i] = Text(GetDlgItem(dialog, BERMWISE_IDC_FIRST_CAPTION + i));
        s.visible[i] = IsWindowVisible(field) != FALSE;
        s.readOnly[i] = (GetWindowLongW(field, GWL_STYLE) & ES_READONLY) != 0;
    }
    s.start = Text(GetDlgItem(dialog, IDOK));
    s.cancel = Text(GetDlgItem(dialog, IDCANCEL));
    s.startIsDefault =
        (GetWindowLongW(GetDlgItem(dialog, IDOK), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    s.smallIcon = SendMessageW(dialog, WM_GETICON, ICON_SMALL, 0) != 0;
    s.largeIcon = SendMessageW(dialog, WM_GETICON, ICON_BIG, 0) != 0;
    RECT place{};
    GetWindowRect(dialog, &place);
    const int middle = (place.left + place.right) / 2;
    s.centred = std::abs(middle - GetSystemMetrics(SM_CXSCREEN) / 2) <= 1;
    if (answer == WM_CLOSE) {
        PostMessageW(dialog, WM_CLOSE, 0, 0);
    } else {
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, static_cast<int>(answer))));
    }
}

// Opens the dialog and answers it with the message; returns what it showed.
Seen RunAnswered(const InstallDialogContent& content, UINT message,
                 const std::function<void()>& onStart, bool& shown) {
    Seen result;
    seen = &result;
    answer = message;
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, &LookAndAnswer);
    Win32InstallDialogs dialogs;
    shown = dialogs.RunInstallDialog(content, onStart);
    KillTimer(nullptr, timer);
    return result;
}

TEST(Win32InstallDialog, ShowsTheContentInTheResourcesControls) {
    bool shown = false;
    const Seen s = RunAnswered(
        Content(4), IDCANCEL, [] {}, shown);
    ASSERT_TRUE(shown);
    EXPECT_EQ(s.caption, L"Install");
    EXPECT_EQ(s.instruction, L"以下のKolvane用アドインモジュールをインストールします。");
    const wchar_t* captions[] = {L"名称:", L"バージョン:", L"提供元:", L"説明:"};
    const wchar_t* fields[] = {L"bermwise", L"2.00", L"Fernhollow co.",
                               L"計算最終日に確保する盛土標高を計算"};
    for (int i = 0; i < BERMWISE_INSTALL_FIELDS; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.captions[i], captions[i]);
        EXPECT_EQ(s.fields[i], fields[i]);
        EXPECT_TRUE(s.visible[i]);
        EXPECT_TRUE(s.readOnly[i]);
    }
    EXPECT_EQ(s.start, L"開始");
    EXPECT_EQ(s.cancel, L"ｷｬﾝｾﾙ");
    EXPECT_TRUE(s.startIsDefault);
    EXPECT_TRUE(s.smallIcon);
    EXPECT_TRUE(s.largeIcon);
    EXPECT_TRUE(s.centred);
}

TEST(Win32InstallDialog, FieldsTheContentLacksAreHidden) {
    bool shown = false;
    const Seen s = RunAnswered(
        Content(2), IDCANCEL, [] {}, shown);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(s.visible[0]);
    EXPECT_TRUE(s.visible[1]);
    EXPECT_FALSE(s.visible[2]);
    EXPECT_FALSE(s.visible[3]);
}

TEST(Win32InstallDialog, OnlyStartRunsTheInstallOnce) {
    const struct {
        const char* what;
        UINT message;
        int installs;
    } cases[] = {{"start", IDOK, 1}, {"cancel", IDCANCEL, 0}, {"the close box", WM_CLOSE, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int installs = 0;
        bool openDuringInstall = false;
        bool shown = false;
        RunAnswered(
            Content(4), c.message,
            [&] {
                ++installs;
                // The install's message box belongs to the dialog, so it is still open.
                openDuringInstall = FindWindowW(L"#32770", L"Install") != nullptr;
            },
            shown);
        EXPECT_TRUE(shown);
        EXPECT_EQ(installs, c.installs);
        EXPECT_EQ(openDuringInstall, c.installs > 0);
        EXPECT_EQ(FindWindowW(L"#32770", L"Install"), nullptr);  // closed afterwards
    }
}

}  // namespace
}  // namespace bermwise
