// apps/bermwise-cli/main_windows.cpp - bermwise-cli on Windows: installs the Win32 platform and
// runs the command the (UTF-16) arguments name, given to the commands as UTF-8.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "apps/bermwise-cli/command.h"
#include "platform/platform.h"
#include "platform/win32/win32_platform.h"

// Converts the arguments to UTF-8, installs the Win32 services and runs the chosen command, whose
// exit code becomes the process's; an exception that gets this far is printed and gives
// kInternalError.
int wmain(int argc, wchar_t** argv) {
    using namespace bermwise;
    platform::win32::ExitOnCrash();
    try {
        const std::vector<std::string> arguments = platform::win32::Utf8Arguments(argc, argv);
        std::vector<const char*> pointers;
        // The pointers refer into the strings of arguments, which must stay unchanged and alive
        // until the command has returned.
        for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
        // Ends the array as argv conventionally ends; argc does not count this entry.
        pointers.push_back(nullptr);

        platform::win32::Win32Platform system;
        const platform::ScopedServices services(system.services());
        const std::vector<cli::Command> commands = cli::AllCommands();
        return cli::RunCommandLine(cli::CommandsFor(commands, argc, pointers.data()), argc,
                                   pointers.data());
    } catch (const std::exception& e) {
        std::cerr << "bermwise-cli: internal error: " << e.what() << '\n';
    } catch (...) {
        std::cerr << "bermwise-cli: internal error\n";
    }
    return cli::kInternalError;
}
