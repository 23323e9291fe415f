// platform/qt/gui_session.h - Qt Widgets for a program that may also run without a display.
#pragma once

#include <memory>

class QApplication;

namespace bermwise::platform::qt {

/// Starts Qt Widgets for the program when a display can be used: QT_QPA_PLATFORM names a Qt
/// platform, or the X display of $DISPLAY can be opened. Otherwise nothing is started (Qt would
/// end the program when it cannot reach a display) and the Qt backends fall back: message boxes
/// go to standard error and dialogs report that they cannot be shown. Lives as long as main().
class GuiSession {
public:
    /// argc and argv are main()'s; both must outlive the session, as Qt keeps them.
    GuiSession(int& argc, char** argv);
    ~GuiSession();
    GuiSession(const GuiSession&) = delete;
    GuiSession& operator=(const GuiSession&) = delete;

    /// True when Qt was started.
    [[nodiscard]] bool Active() const noexcept { return app_ != nullptr; }

private:
    std::unique_ptr<QApplication> app_;
};

/// True when a Qt Widgets application runs in this process (so windows can be shown).
[[nodiscard]] bool WidgetsRunning() noexcept;

}  // namespace bermwise::platform::qt
