// apps/bermwise/exit_status.cpp - the add-in program's exit status.
#include "apps/bermwise/exit_status.h"

#include <iostream>

#include "shell/batch.h"

namespace bermwise::app {

// Turns the start-up outcome into the process's exit number, printing a reason for a lost log, a
// lost history or a missing window; the outcomes that give 2 print nothing here.
int ExitStatus(shell::LoadOutcome outcome) {
    using shell::LoadOutcome;
    // There is no default label, so compilers that check enum switches can warn when a new outcome
    // has no case.
    switch (outcome) {
        case LoadOutcome::BatchDone:
            return 0;
        case LoadOutcome::BatchLogLost:
            std::cerr << "bermwise: " << shell::kLogName
                      << " could not be written in the program's folder (the projects were)\n";
            return 1;
        case LoadOutcome::BatchHistoryLost:
            std::cerr << "bermwise: " << shell::kHistoryName
                      << " could not be written in the program's folder (the projects and the "
                         "log were)\n";
            return 1;
        case LoadOutcome::WindowReady:
            std::cerr << "bermwise: the window is not available in this build; run a batch "
                         "with -c SETTINGS\n";
            return 1;
        case LoadOutcome::Refused:
        case LoadOutcome::SettingsMissing:
        case LoadOutcome::NoEntries:
            return 2;
    }
    // Reached only by a value matching no case; it counts as failure, without a message.
    return 1;
}

}  // namespace bermwise::app
