// platform/install_dialog.h - what the installer asks of the system beyond files: the desktop's
// top-level windows, its program files and its confirmation dialog.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/services.h"

namespace bermwise::platform {

/// The desktop's top-level windows.
struct WindowList {
    virtual ~WindowList() = default;
    /// Titles (UTF-8) of the top-level windows; empty when there is no display.
    virtual std::vector<std::string> TopLevelTitles() = 0;
};

/// Program files placed by the installer.
struct ProgramFiles {
    virtual ~ProgramFiles() = default;
    /// The character this system puts between folder names in a path it builds: '/' on POSIX,
    /// '\' on Windows.
    virtual char FolderSeparator() = 0;
    /// Creates or replaces the file at path with exactly these bytes and makes it runnable (mode
    /// 0755 on POSIX). The folder is not created. The bytes are written in one request to a
    /// temporary file beside the target, which replaces the target only when every byte reached
    /// the disk; false (missing folder, no write access, disk full, no bytes at all) leaves an
    /// existing file at path as it was. A read-only file at path is refused before anything is
    /// written, as TextFiles::CreateReplacement refuses one.
    [[nodiscard]] virtual bool WriteProgram(const std::string& path,
                                            std::span<const unsigned char> bytes) = 0;
};

/// One caption of the installer's dialog with the read-only field beside it.
struct InstallDialogField {
    std::string label;
    std::string value;
};

/// Everything the installer's dialog shows, in UTF-8.
struct InstallDialogContent {
    std::string caption;                     // window title
    std::string instruction;                 // text above the fields
    std::vector<InstallDialogField> fields;  // top to bottom
    std::string startLabel;                  // the default button
    std::string cancelLabel;
};

/// The installer's confirmation dialog.
struct InstallDialogs {
    virtual ~InstallDialogs() = default;
    /// Shows the modal dialog and returns when it has closed. The start button calls onStart once
    /// (which runs the install and shows its message box, owned by the dialog) and then closes the
    /// dialog; the cancel button and the close box close it without calling onStart. Returns
    /// false at once, having shown nothing, when no display is available; true otherwise.
    [[nodiscard]] virtual bool RunInstallDialog(const InstallDialogContent& content,
                                                const std::function<void()>& onStart) = 0;
};

}  // namespace bermwise::platform
