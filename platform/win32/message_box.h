// platform/win32/message_box.h - message boxes with the system's own MessageBoxW.
#pragma once

#include <string>

#include "platform/platform.h"

namespace bermwise::platform::win32 {

/// Message boxes as MessageBoxW: the title, the system's error or information icon, the text
/// with its CR LF line breaks, one OK button; owned by the program's active window (the
/// installer's dialog, the add-in's window), so it stays in front of it and blocks it. When no
/// box can be shown to anyone (a session without an interactive desktop, such as a service, or
/// a system without a display, where MessageBoxW fails) the message goes to `withoutDisplay`
/// (standard error) instead and is answered at once, so a batch run never waits on a box no one
/// sees.
class Win32Dialogs final : public Dialogs {
public:
    /// withoutDisplay must outlive this object.
    explicit Win32Dialogs(Dialogs& withoutDisplay) noexcept : withoutDisplay_(withoutDisplay) {}

    void ShowMessage(const std::string& title, const std::string& text, MessageIcon icon) override;

private:
    Dialogs& withoutDisplay_;
};

/// True when this process's window station is the interactive one, whose desktop a user sees;
/// false for a service's (a box there would wait for ever).
[[nodiscard]] bool DesktopVisible() noexcept;

}  // namespace bermwise::platform::win32
