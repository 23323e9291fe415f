// platform/qt/gui_session.cpp - deciding whether Qt can start, and starting it without the risk
// of Qt ending the process.
#include "platform/qt/gui_session.h"

#include <QApplication>
#include <QByteArray>
#include <QList>

#include "platform/posix/x11_windows.h"

namespace bermwise::platform::qt {
namespace {

constexpr char kFallbackPlatform[] = "offscreen";

bool NamesFallback(const QByteArray& platforms) {
    for (const QByteArray& name : platforms.split(';')) {
        if (name.trimmed().startsWith(kFallbackPlatform)) return true;
    }
    return false;
}

}  // namespace

GuiSession::GuiSession(int& argc, char** argv, bool wanted) {
    if (!wanted) return;
    QByteArray requested = qgetenv("QT_QPA_PLATFORM");
    const bool named = !requested.isEmpty();
    if (!named) {
        if (!posix::X11DisplayReachable()) return;
        requested = "xcb";
    }
    const bool fallbackRequested = NamesFallback(requested);
    if (!fallbackRequested) {
        // Qt tries the platforms in order; without a second one a failed connection aborts.
        qputenv("QT_QPA_PLATFORM", requested + ";" + kFallbackPlatform);
    }
    app_ = std::make_unique<QApplication>(argc, argv);
    if (!fallbackRequested) {
        // Programs this one starts see the environment it was given.
        if (named) {
            qputenv("QT_QPA_PLATFORM", requested);
        } else {
            qunsetenv("QT_QPA_PLATFORM");
        }
        if (QGuiApplication::platformName() == kFallbackPlatform) {
            // Nothing could be shown to anyone: a message box there would wait for ever.
            app_.reset();
            connectionFailed_ = true;
        }
    }
}

GuiSession::~GuiSession() = default;

bool WidgetsRunning() noexcept {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

}  // namespace bermwise::platform::qt
