// platform/qt/gui_session.cpp - deciding whether Qt can start.
#include "platform/qt/gui_session.h"

#include <QApplication>

#include "platform/posix/x11_windows.h"

namespace bermwise::platform::qt {

GuiSession::GuiSession(int& argc, char** argv) {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || posix::X11DisplayReachable()) {
        app_ = std::make_unique<QApplication>(argc, argv);
    }
}

GuiSession::~GuiSession() = default;

bool WidgetsRunning() noexcept {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

}  // namespace bermwise::platform::qt
