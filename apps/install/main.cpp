// apps/install/main.cpp - the installer program: picks the POSIX and Qt backends and hands the
// command line to the installer, with the bermwise program it was built with.
#include <exception>
#include <iostream>

#include "installer/embedded_program.h"
#include "installer/installer.h"
#include "platform/platform.h"
#include "platform/posix/posix_platform.h"
#include "platform/posix/program_files.h"
#include "platform/posix/registry_file.h"
#include "platform/posix/x11_windows.h"
#include "platform/qt/gui_session.h"
#include "platform/qt/install_dialog.h"
#include "platform/qt/qt_dialogs.h"

int main(int argc, char** argv) {
    namespace platform = bermwise::platform;
    try {
        // The command line is taken before Qt sees (and edits) the arguments.
        platform::posix::PosixPlatform posix(argc, argv);
        // Only the confirmation dialog and the message boxes of a refusal show anything: an
        // uninstall never starts Qt, so no display (and no failing one) can stop it.
        const bool wantsDisplay =
            !bermwise::installer::IsUninstallSwitch(posix.services().process->CommandLine());
        const platform::qt::GuiSession gui(argc, argv, wantsDisplay);  // none without a display
        platform::Services services = posix.services();
        platform::posix::RegistryFile registry(platform::posix::DefaultRegistryPath(),
                                               *services.text);
        platform::posix::X11WindowList windows;
        platform::qt::QtDialogs dialogs(*services.dialogs);
        services.registry = &registry;
        services.windows = &windows;
        services.dialogs = &dialogs;
        const platform::ScopedServices installed(services);

        platform::posix::PosixProgramFiles programs;
        platform::qt::QtInstallDialogs installDialog;
        bermwise::installer::Installer installer(
            {registry, *services.files, programs, *services.process, dialogs, installDialog,
             windows},
            bermwise::installer::EmbeddedProgram());
        return installer.Run();
    } catch (const std::exception& e) {
        std::cerr << "install: " << e.what() << '\n';
    } catch (...) {
        std::cerr << "install: unexpected failure\n";
    }
    return -1;
}
