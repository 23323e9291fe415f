// installer/installer.cpp - registration, extraction, uninstall and the command line.
#include "installer/installer.h"

#include <array>
#include <limits>

#include "installer/string_table.h"

namespace bermwise::installer {
namespace {

using platform::MessageIcon;

std::string Text(std::string_view text) { return std::string(text); }

std::string AddinSubKey() { return Text(kAddinKey) + "\\" + Text(kAddinName); }

platform::InstallDialogContent DialogContent() {
    return platform::InstallDialogContent{Text(kDialogCaption),
                                          Text(kDialogInstruction),
                                          {{Text(kNameLabel), Text(kAddinName)},
                                           {Text(kVersionLabel), Text(kVersion)},
                                           {Text(kVendorLabel), Text(kVendor)},
                                           {Text(kDescriptionLabel), Text(kDescription)}},
                                          Text(kStartLabel),
                                          Text(kCancelLabel)};
}

}  // namespace

bool IsUninstallSwitch(std::string_view line) noexcept {
    if (line.size() != 2 || (line[0] != '/' && line[0] != '-')) return false;
    return line[1] == 'u' || line[1] == 'U';
}

std::int32_t DecimalPrefix(std::string_view text) noexcept {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int64_t value = 0;
    constexpr std::int64_t kBound = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > kBound) value = kBound;
    }
    if (negative) return static_cast<std::int32_t>(-value);
    return static_cast<std::int32_t>(value == kBound ? kBound - 1 : value);
}

std::string_view FirstCharacters(std::string_view text, std::size_t limit) noexcept {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Each byte that is not a continuation byte starts a character.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && count++ == limit) {
            return text.substr(0, i);
        }
    }
    return text;
}

Installer::Installer(const InstallerPlatform& os, std::span<const unsigned char> program) noexcept
    : os_(os), program_(program) {}

int Installer::Run() {
    if (!LoadSettings()) {
        os_.dialogs.ShowMessage(Text(kMessageTitle), Text(kFailureMessage), MessageIcon::Error);
        return kExitFailure;
    }
    const std::string line = os_.process.CommandLine();
    if (line.empty()) {
        if (!os_.installDialog.RunInstallDialog(DialogContent(), [this] { StartPressed(); })) {
            os_.dialogs.ShowMessage(Text(kMessageTitle), Text(kNoDisplayMessage),
                                    MessageIcon::Error);
            return kExitNoDisplay;
        }
        return 0;
    }
    if (IsUninstallSwitch(line)) return Uninstall();
    os_.dialogs.ShowMessage(Text(kMessageTitle), Text(kInvalidParameterMessage),
                            MessageIcon::Error);
    return kExitFailure;
}

bool Installer::LoadSettings() {
    // Only a host that is there: creating its key would leave an empty key behind that no host
    // made. CreateKey of the existing key opens it for writing, so a store that may not be
    // changed stops the program here, before anything is looked at.
    if (!os_.registry.KeyExists(Text(kHostKey)) || !os_.registry.CreateKey(Text(kHostKey)))
        return false;
    std::optional<std::string> directory =
        os_.registry.ReadString(Text(kHostKey), Text(kDirectoryValue), kDirectoryCapacity);
    if (!directory) return false;
    directory_ = std::move(*directory);
    return true;
}

bool Installer::Register() {
    const auto dword = [](std::string_view text) {
        return static_cast<std::uint32_t>(DecimalPrefix(text));
    };
    // The eight values are one change of the store: a kill or a refused value leaves no record
    // the host would half use (a menu entry without its Argument cannot start the add-in).
    const std::array<platform::RegistryValue, 8> record = {{
        {"Caption", Text(kMenuCaption)},
        {"Description", Text(kDescription)},
        {"Module", Text(kModuleFileName)},
        {"Version", Text(kVersion)},
        {"Vendor", Text(kVendor)},
        {"Argument", Text(kArgumentTemplate)},
        {"Icon", dword(kIconIndexText)},
        {"Import", dword(kImportFlagText)},
    }};
    return os_.registry.WriteValues(AddinSubKey(), record);
}

std::string Installer::TargetPath() {
    const char separator = os_.programs.FolderSeparator();
    std::string path = directory_;
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += separator;
    path += kAddinFolder;
    path += separator;
    path += kModuleFileName;
    return path;
}

bool Installer::Extract() {
    if (program_.empty()) return false;
    return os_.programs.WriteProgram(TargetPath(), program_);
}

bool Installer::Install() {
    if (!Register() || directory_.empty()) return false;
    return Extract();
}

bool Installer::HostRunning() {
    for (const std::string& title : os_.windows.TopLevelTitles()) {
        if (FirstCharacters(title, kTitleLimit).find(kHostTitleMark) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

int Installer::Uninstall() {
    const std::string key = AddinSubKey();
    const std::string addinKey = Text(kAddinKey);
    // The record is removed last: an uninstall cut short then leaves a record whose program
    // is gone (the host's menu entry fails, and the next /u or install mends it), never a
    // program file that nothing registers and nothing would ever remove. Before the file goes,
    // the record must exist and the store must take changes (CreateKey of an existing key
    // fails on a store that may not be written), so that a refusal leaves both as they were.
    if (!os_.registry.KeyExists(key) || !os_.registry.CreateKey(key)) return kUninstallKeyFailed;
    // The Add-in key goes too once no add-in is left in it, so that no empty key stays behind.
    const auto removeRecord = [&] {
        if (!os_.registry.DeleteKey(key)) return false;
        static_cast<void>(os_.registry.DeleteEmptyKey(addinKey));
        return true;
    };
    if (directory_.empty()) return removeRecord() ? kUninstallNoDirectory : kUninstallKeyFailed;
    const std::string target = TargetPath();
    const bool fileDeleted = os_.files.RemoveFile(target);
    // A program file that is still there (a running bermwise holds it) keeps its record, so
    // that the next /u, once it has ended, removes both.
    if (!fileDeleted && os_.files.FileExists(target)) return kUninstallFileFailed;
    if (!removeRecord()) return kUninstallKeyFailed;
    return fileDeleted ? kUninstalled : kUninstallFileFailed;
}

void Installer::StartPressed() {
    if (os_.files.InUse(TargetPath())) {
        os_.dialogs.ShowMessage(Text(kMessageTitle), Text(kAddinRunningMessage),
                                MessageIcon::Error);
        return;
    }
    if (!Install()) {
        os_.dialogs.ShowMessage(Text(kMessageTitle), Text(kFailureMessage), MessageIcon::Error);
        return;
    }
    const std::string_view message =
        HostRunning() ? kInstalledHostRunningMessage : kInstalledMessage;
    os_.dialogs.ShowMessage(Text(kMessageTitle), Text(message), MessageIcon::Information);
}

}  // namespace bermwise::installer
