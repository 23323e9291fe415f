// platform/qt/gui_session.h - Qt Widgets for a program that may also run without a display.
#pragma once

#include <memory>

class QApplication;

namespace bermwise::platform::qt {

/// Starts Qt Widgets for the program when it asks for a display and one can be used:
/// QT_QPA_PLATFORM names a Qt platform, or the X display of $DISPLAY can be opened. Otherwise
/// nothing is started and the Qt backends fall back: message boxes go to standard error and
/// dialogs report that they cannot be shown. Qt ends the process when its own connection to the
/// display fails (which can happen after our check, on a busy server), so it is started with
/// the offscreen platform as its fallback: when Qt ends up there without being asked for it,
/// the session is closed again and counts as no display. Lives as long as main().
class GuiSession {
public:
    /// argc and argv are main()'s; both must outlive the session, as Qt keeps them. wanted:
    /// whether what the program was asked to do shows anything on a display at all (a batch or
    /// an uninstall does not, and then Qt is never started).
    GuiSession(int& argc, char** argv, bool wanted = true);
    ~GuiSession();
    GuiSession(const GuiSession&) = delete;
    GuiSession& operator=(const GuiSession&) = delete;

    /// True when Qt was started and reaches a display.
    [[nodiscard]] bool Active() const noexcept { return app_ != nullptr; }
    /// True when a display was wanted and looked usable, but Qt could not connect to it.
    [[nodiscard]] bool ConnectionFailed() const noexcept { return connectionFailed_; }

private:
    std::unique_ptr<QApplication> app_;
    bool connectionFailed_ = false;
};

/// True when a Qt Widgets application runs in this process (so windows can be shown).
[[nodiscard]] bool WidgetsRunning() noexcept;

}  // namespace bermwise::platform::qt
