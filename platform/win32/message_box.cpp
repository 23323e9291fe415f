// platform/win32/message_box.cpp - MessageBoxW, and standard error where no one would see it.
#include "platform/win32/message_box.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace bermwise::platform::win32 {

bool DesktopVisible() noexcept {
    USEROBJECTFLAGS flags{};
    HWINSTA station = GetProcessWindowStation();
    if (station == nullptr ||
        !GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr)) {
        return true;  // no answer: let MessageBoxW decide, its failure still falls back
    }
    return (flags.dwFlags & WSF_VISIBLE) != 0;
}

void Win32Dialogs::ShowMessage(const std::string& title, const std::string& text,
                               MessageIcon icon) {
    if (!DesktopVisible()) {
        withoutDisplay_.ShowMessage(title, text, icon);
        return;
    }
    // Owned by the window the engineer is working in, so the box cannot fall behind it; with
    // no window of ours yet (a batch, the installer's command line) the box is task-modal.
    HWND owner = GetActiveWindow();
    UINT style =
        MB_OK | MB_SETFOREGROUND | (icon == MessageIcon::Error ? MB_ICONERROR : MB_ICONINFORMATION);
    if (owner == nullptr) style |= MB_TASKMODAL;
    const std::wstring wideTitle = Widen(title);
    const std::wstring wideText = Widen(text);
    // Failure is 0 on Windows; Wine without a display answers -1 (its dialog could not be made).
    if (MessageBoxW(owner, wideText.c_str(), wideTitle.c_str(), style) <= 0) {
        withoutDisplay_.ShowMessage(title, text, icon);
    }
}

}  // namespace bermwise::platform::win32
