// platform/platform.h - the operating system as bermwise sees it: small interfaces in our own
// terms (UTF-8 text, lines, whole files), and the one process-wide set of them that main()
// installs. Only platform/posix, platform/qt (later platform/win32) implement them; everything
// above reaches the system through Current().
#pragma once

// Every interface at once, for the backends that implement them and the programs and tests that
// install them. Code above the platform includes only the headers of the interfaces it uses, so
// that a change to one (the window's, say) does not rebuild what never touches it.
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/install_dialog.h"
#include "platform/locks.h"
#include "platform/main_view.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "platform/text_files.h"
