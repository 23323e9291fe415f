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

bool IsUninstallSwitch(std::string_view line) {
    if (line.size() != 2 || (line[0] != '/' && line[0] != '-')) return false;
    return line[1] == 'u' || line[1] == 'U';
}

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
    if (!os_.registry.CreateKey(Text(kHostKey))) return false;
    std::optional<std::string> directory =
        os_.registry.ReadString(Text(kHostKey), Text(kDirectoryValue), kDirectoryCapacity);
    if (!directory) return false;
    directory_ = std::move(*directory);
    return true;
}

bool Installer::Register() {
    const std::string key = AddinSubKey();
    if (!os_.registry.CreateKey(Text(kAddinKey)) || !os_.registry.CreateKey(key)) return false;
    const std::array<std::pair<std::string_view, std::string_view>, 6> strings = {{
        {"Caption", kMenuCaption},
        {"Description", kDescription},
        {"Module", kModuleFileName},
        {"Version", kVersion},
        {"Vendor", kVendor},
        {"Argument", kArgumentTemplate},
    }};
    // Every value is attempted, so a record with one bad value still shows what was written;
    // a record with a value missing is no registration the host can use, so it fails.
    bool complete = true;
    for (const auto& [name, value] : strings) {
        complete = os_.registry.WriteString(key, Text(name), Text(value)) && complete;
    }
    complete = os_.registry.WriteDword(key, "Icon",
                                       static_cast<std::uint32_t>(DecimalPrefix(kIconIndexText))) &&
               complete;
    complete = os_.registry.WriteDword(
                   key, "Import", static_cast<std::uint32_t>(DecimalPrefix(kImportFlagText))) &&
               complete;
    return complete;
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
    if (!os_.registry.DeleteKey(AddinSubKey())) return kUninstallKeyFailed;
    if (directory_.empty()) return kUninstallNoDirectory;
    return os_.files.RemoveFile(TargetPath()) ? kUninstalled : kUninstallFileFailed;
}

void Installer::StartPressed() {
    if (!Install()) {
        os_.dialogs.ShowMessage(Text(kMessageTitle), Text(kFailureMessage), MessageIcon::Error);
        return;
    }
    const std::string_view message =
        HostRunning() ? kInstalledHostRunningMessage : kInstalledMessage;
    os_.dialogs.ShowMessage(Text(kMessageTitle), Text(message), MessageIcon::Information);
}

}  // namespace bermwise::installer
