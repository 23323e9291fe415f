// apps/install/main_windows.cpp - the installer program on Windows: the Win32 backend and the
// bermwise.exe it was built with, handed to the installer with the command line.
#include <windows.h>

#include <exception>
#include <iostream>

#include "installer/embedded_program.h"
#include "installer/installer.h"
#include "platform/platform.h"
#include "platform/win32/win32_platform.h"
#ifdef BERMWISE_WITH_WIN32_UI
#include "platform/win32/install_dialog.h"
#include "platform/win32/message_box.h"
#endif

namespace {

#ifndef BERMWISE_WITH_WIN32_UI
// A build without the Win32 user interface has no confirmation dialog to show: the installer
// then says so and changes nothing, as it does where there is no display. "/u" needs none.
class NoInstallDialogs final : public bermwise::platform::InstallDialogs {
public:
    bool RunInstallDialog(const bermwise::platform::InstallDialogContent&,
                          const std::function<void()>&) override {
        return false;
    }
};
#endif

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    namespace platform = bermwise::platform;
    platform::win32::ExitOnCrash();
    try {
        platform::win32::Win32Platform system;
        platform::Services services = system.services();
#ifdef BERMWISE_WITH_WIN32_UI
        platform::win32::Win32Dialogs dialogs(*services.dialogs);
        services.dialogs = &dialogs;
        platform::win32::Win32InstallDialogs installDialog;
#else
        NoInstallDialogs installDialog;
#endif
        const platform::ScopedServices installed(services);

        platform::win32::Win32ProgramFiles programs;
        bermwise::installer::Installer installer(
            {*services.registry, *services.files, programs, *services.process, *services.dialogs,
             installDialog, *services.windows},
            bermwise::installer::EmbeddedProgram());
        return installer.Run();
    } catch (const std::exception& e) {
        std::cerr << "install: " << e.what() << '\n';
    } catch (...) {
        std::cerr << "install: unexpected failure\n";
    }
    return -1;
}
