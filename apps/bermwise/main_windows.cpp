// apps/bermwise/main_windows.cpp - the add-in program on Windows: installs the Win32 backend and
// hands the command line (as the host wrote it) to the window's start-up.
#include <windows.h>

#include <exception>
#include <iostream>
#include <new>

#include "apps/bermwise/exit_status.h"
#include "platform/platform.h"
#include "platform/win32/win32_platform.h"
#include "shell/calculation.h"
#include "shell/startup.h"
#ifdef BERMWISE_WITH_WIN32_UI
#include "platform/win32/main_window.h"
#include "platform/win32/message_box.h"
#include "shell/window_presenter.h"
#endif

namespace {

#ifdef BERMWISE_WITH_WIN32_UI
// "-a": the window over the host until the engineer closes it.
int RunWindow(const bermwise::shell::EntrySetting& entry,
              bermwise::shell::Calculation& calculation) {
    bermwise::platform::win32::Win32MainWindow window;
    bermwise::shell::MainPresenter presenter(window, entry, calculation);
    window.SetEvents(presenter);
    presenter.PrepareWindow();
    window.Run();
    return 0;
}
#endif

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    namespace platform = bermwise::platform;
    platform::win32::ExitOnCrash();
    try {
        platform::win32::Win32Platform system;
        platform::Services services = system.services();
#ifdef BERMWISE_WITH_WIN32_UI
        // Message boxes on the desktop; without one (a batch as a service) on standard error.
        platform::win32::Win32Dialogs dialogs(*services.dialogs);
        services.dialogs = &dialogs;
#endif
        const platform::ScopedServices installed(services);
        bermwise::shell::EngineCalculation calculation;
        const bermwise::shell::StartUp started =
            bermwise::shell::Form_Load(platform::ThisProcess().CommandLine(), calculation);
#ifdef BERMWISE_WITH_WIN32_UI
        if (started.outcome == bermwise::shell::LoadOutcome::WindowReady) {
            return RunWindow(started.settings.entries(1), calculation);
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
