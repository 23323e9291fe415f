// apps/bermwise/main.cpp - the add-in program: installs the platform backend and hands the
// command line to the window's start-up.
#include <exception>
#include <iostream>
#include <new>

#include "apps/bermwise/exit_status.h"
#include "platform/platform.h"
#include "platform/posix/posix_platform.h"
#include "shell/calculation.h"
#include "shell/startup.h"
#ifdef BERMWISE_WITH_QT
#include "platform/qt/gui_session.h"
#include "platform/qt/main_window.h"
#include "platform/qt/qt_dialogs.h"
#include "shell/window_presenter.h"
#endif

namespace {

using bermwise::shell::LoadOutcome;

#ifdef BERMWISE_WITH_QT
// "-a": the window over the host until the engineer closes it. Without a display there is no
// one to show it to.
int RunWindow(const bermwise::platform::qt::GuiSession& gui,
              const bermwise::shell::EntrySetting& entry,
              bermwise::shell::Calculation& calculation) {
    if (!gui.Active()) {
        std::cerr << (gui.ConnectionFailed()
                          ? "bermwise: the display could not be opened for the window\n"
                          : "bermwise: no display for the window (DISPLAY is not set or cannot "
                            "be opened)\n");
        return 1;
    }
    bermwise::platform::qt::QtMainWindow window;
    bermwise::shell::MainPresenter presenter(window, entry, calculation);
    window.SetEvents(presenter);
    presenter.PrepareWindow();
    window.Run();
    return 0;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    try {
        bermwise::platform::posix::PosixPlatform posix(argc, argv);
        bermwise::platform::Services services = posix.services();
#ifdef BERMWISE_WITH_QT
        // With a display the messages are Qt's boxes; without one they go to standard error and
        // are answered at once. A batch never shows anything, so it never starts Qt: no
        // display, and no display that fails, can stop it.
        const bool wantsDisplay =
            bermwise::shell::ReadCommandLine(posix.services().process->CommandLine()).mode !=
            bermwise::shell::StartMode::Batch;
        bermwise::platform::qt::GuiSession gui(argc, argv, wantsDisplay);
        bermwise::platform::qt::QtDialogs dialogs(*services.dialogs);
        services.dialogs = &dialogs;
#endif
        const bermwise::platform::ScopedServices installed(services);
        bermwise::shell::EngineCalculation calculation;
        const bermwise::shell::StartUp started = bermwise::shell::Form_Load(
            bermwise::platform::ThisProcess().CommandLine(), calculation);
#ifdef BERMWISE_WITH_QT
        if (started.outcome == LoadOutcome::WindowReady) {
            return RunWindow(gui, started.settings.entries(1), calculation);
        }
#endif
        return bermwise::app::ExitStatus(started.outcome);
    } catch (const std::bad_alloc&) {
        // Out of memory, in a worker thread too: whatever was being written was a temporary,
        // gone with its sink, so every file is as it was.
        std::cerr << "bermwise: メモリが不足しています。\n";
    } catch (const std::exception& e) {
        std::cerr << "bermwise: " << e.what() << '\n';
    } catch (...) {
        std::cerr << "bermwise: unexpected failure\n";
    }
    return 1;
}
