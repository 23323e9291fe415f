// apps/bermwise/exit_status.h - the add-in program's exit status for each outcome of its
// start-up, shared by the POSIX and the Windows main().
#pragma once

#include "shell/startup.h"

namespace bermwise::app {

/// 0: the program ran (failed entries are in the log); 2: it refused to run; 1: it could not do
/// what it was asked (the reason goes to standard error). WindowReady is 1 here: a build that
/// reaches this has no window to show.
[[nodiscard]] int ExitStatus(shell::LoadOutcome outcome);

}  // namespace bermwise::app
