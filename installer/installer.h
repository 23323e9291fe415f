// installer/installer.h - registering the add-in with the host and placing its program file, or
// removing both: the whole of the install program above the platform layer.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/install_dialog.h"
#include "platform/registry.h"

namespace bermwise::installer {

/// The platform interfaces the installer uses; each must outlive the Installer.
struct InstallerPlatform {
    platform::Registry& registry;
    platform::FileSystem& files;
    platform::ProgramFiles& programs;
    platform::Process& process;
    platform::Dialogs& dialogs;
    platform::InstallDialogs& installDialog;
    platform::WindowList& windows;
};

/// True for the whole command-line text "/u" or "-u", in either letter case (nothing else,
/// "/u " with a blank neither).
[[nodiscard]] bool IsUninstallSwitch(std::string_view line) noexcept;

/// A plain decimal conversion as the string table's numbers need it: an optional sign, then
/// digits up to the first non-digit; 0 when no digit follows. Values beyond 32 bits saturate.
[[nodiscard]] std::int32_t DecimalPrefix(std::string_view text) noexcept;

/// The first `limit` characters (code points) of a UTF-8 text.
[[nodiscard]] std::string_view FirstCharacters(std::string_view text, std::size_t limit) noexcept;

class Installer {
public:
    /// program: the bytes of the add-in's program file that Extract() writes (empty: the
    /// program is missing and every install fails).
    Installer(const InstallerPlatform& os, std::span<const unsigned char> program) noexcept;

    /// The whole program: loads the settings, then acts on the command line.
    /// - settings not loaded: failure message (error icon), kExitFailure, whatever the line;
    /// - "": the confirmation dialog, 0 (kExitNoDisplay with a message when it cannot be shown);
    /// - "/u" or "-u" in any letter case: Uninstall() silently, its result;
    /// - anything else ("/u " too): invalid-parameter message (error icon), kExitFailure.
    [[nodiscard]] int Run();

    /// Opens the host key and reads its Directory value (at most 259 code-page bytes). False
    /// when the key is missing (it is not created) or cannot be opened for writing, or the
    /// value is missing, too long or not a string.
    [[nodiscard]] bool LoadSettings();
    /// The host's installation folder that LoadSettings() read ("" before).
    [[nodiscard]] const std::string& HostDirectory() const noexcept { return directory_; }

    /// Writes the add-in's record (Caption, Description, Module, Version, Vendor, Argument,
    /// Icon, Import, in this order) into the add-in key's sub-key, creating the keys, as one
    /// change of the store. False when a key cannot be created or any value cannot be written;
    /// nothing of the record is written then.
    [[nodiscard]] bool Register();
    /// <directory>/Addin/bermwise.exe with this system's separator; none is added after a
    /// directory that ends with '/' or '\' already.
    [[nodiscard]] std::string TargetPath();
    /// Places the program file at TargetPath(). False when there are no program bytes or the
    /// file cannot be written (a missing Addin folder is not created).
    [[nodiscard]] bool Extract();
    /// Register(), then Extract() when the record was written and the directory is known. The
    /// record stays in place when the extraction fails.
    [[nodiscard]] bool Install();
    /// True when a top-level window's title (its first 254 characters) contains " - Kolvane",
    /// byte for byte.
    [[nodiscard]] bool HostRunning();
    /// Removes the program file, then the add-in's key, and the Add-in key when nothing is left
    /// in it: 0 done, 2 there is no record or the store may not be changed (nothing is done),
    /// 3 no host directory (the key is removed), 4 the file could not be deleted: when it is
    /// still there (held by a running bermwise) the record stays; when it was missing the
    /// record is removed. Removing the record last means an interruption never leaves a
    /// program file that nothing registers.
    [[nodiscard]] int Uninstall();

    /// The dialog's start button: Install(), then one message box: installed (with the hint to
    /// refresh the add-ins when the host is running) with an information icon, or the failure
    /// message with an error icon. A program file held by a running bermwise changes nothing
    /// and says that bermwise must be closed first.
    void StartPressed();

private:
    InstallerPlatform os_;
    std::span<const unsigned char> program_;
    std::string directory_;
};

}  // namespace bermwise::installer
