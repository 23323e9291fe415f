// platform/qt/qt_dialogs.h - message boxes with Qt Widgets.
#pragma once

#include <string>

#include "platform/platform.h"

namespace bermwise::platform::qt {

/// Message boxes as QMessageBox: the title, the icon (error or information), the text with its
/// "\r\n" shown as line breaks, and one OK button; owned by the modal window that is open (the
/// installer's dialog, the add-in's window), centred on it. Without a running Qt Widgets
/// application the message goes to `withoutDisplay` (standard error) instead.
class QtDialogs final : public Dialogs {
public:
    /// withoutDisplay must outlive this object.
    explicit QtDialogs(Dialogs& withoutDisplay) noexcept : withoutDisplay_(withoutDisplay) {}

    void ShowMessage(const std::string& title, const std::string& text, MessageIcon icon) override;

private:
    Dialogs& withoutDisplay_;
};

/// The text as Qt shows it: CR LF and lone CR become line feeds.
[[nodiscard]] std::string QtLineBreaks(const std::string& text);

}  // namespace bermwise::platform::qt
