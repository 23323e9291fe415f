// apps/bermwise-cli/main.cpp - bermwise-cli: installs the POSIX platform and runs the command
// the arguments name.
#include <exception>
#include <iostream>
#include <vector>

#include "apps/bermwise-cli/command.h"
#include "platform/platform.h"
#include "platform/posix/posix_platform.h"

// Installs the POSIX services first, then narrows the command table to what argv needs and returns
// the chosen command's exit code.
int main(int argc, char** argv) {
    using namespace bermwise;
    try {
        platform::posix::PosixPlatform posix(argc, argv);
        const platform::ScopedServices services(posix.services());
        // The table needs a name of its own: CommandsFor returns a span, which does not keep the
        // commands alive.
        const std::vector<cli::Command> commands = cli::AllCommands();
        return cli::RunCommandLine(cli::CommandsFor(commands, argc, argv), argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "bermwise-cli: internal error: " << e.what() << '\n';
    } catch (...) {
        std::cerr << "bermwise-cli: internal error\n";
    }
    return cli::kInternalError;
}
