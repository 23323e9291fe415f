// platform/posix/registry_file.h - the current user's registry hive kept as one text file in the
// registry editor's export form, shared with the host and safe against concurrent writers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace bermwise::platform::posix {

/// Where the hive lives: $BERMWISE_REGISTRY when it is set and not empty, else
/// $XDG_CONFIG_HOME/kolvane/HKCU.reg, with ~/.config standing in for an unset or empty
/// XDG_CONFIG_HOME (the home folder from $HOME, else from the password database).
[[nodiscard]] std::string DefaultRegistryPath();

/// The hive HKEY_CURRENT_USER as one UTF-8 file with CR LF line ends:
///
///     Windows Registry Editor Version 5.00
///
///     [HKEY_CURRENT_USER\Software\Brannock\Kolvane]
///     "Directory"="/opt/kolvane"
///     "Icon"=dword:00000000
///
/// Sections come in tree order (a key before its sub-keys, siblings by name without regard to
/// letter case), each followed by a blank line; values keep the order in which they were first
/// written. In strings \ and " are written as \\ and \". Keys and value names match without
/// regard to ASCII letter case and keep the spelling they were created with. Value kinds other
/// than strings and DWORDs, comments and sections outside HKEY_CURRENT_USER are kept as they are.
///
/// Reads take the file as it is on disk; a missing file is an empty hive. A hive file that is a
/// symbolic link has the file it points to replaced (lock and temporary beside that one). A
/// read-only hive file (owner's write bit clear, or no write access) makes every change fail
/// before anything is made. Every change takes an exclusive lock on "<file>.lock" beside it,
/// reads the file anew, applies the change, writes "<file>.tmp", flushes it to disk and renames
/// it over the file: a reader sees the old or the new file, never a part, and writers that
/// overlap lose none of each other's values. A crash
/// before the rename leaves the old file; the next writer overwrites the stale temporary.
///
/// A file that does not start with the editor's header line (after an optional UTF-8 byte order
/// mark) is not a hive we may rewrite: every operation on it fails and leaves it untouched.
/// Key paths are the parts below HKEY_CURRENT_USER joined by "\"; an empty path, an empty part
/// or a line break makes the operation fail. A name or string value with a line break or NUL
/// cannot be written to the file and fails.
class RegistryFile final : public Registry {
public:
    /// path: the hive file (its folder is created on the first change). text: measures string
    /// values in the host's code page for ReadString's capacity. beforeRename, when set, runs
    /// after the temporary has been written and flushed and before the rename, with the lock
    /// held: a test stands in for a crash there.
    RegistryFile(std::string path, TextFiles& text, std::function<void()> beforeRename = {});

    [[nodiscard]] bool CreateKey(const std::string& key) override;
    bool KeyExists(const std::string& key) override;
    std::optional<std::string> ReadString(const std::string& key, const std::string& name,
                                          std::size_t capacity) override;
    [[nodiscard]] bool WriteString(const std::string& key, const std::string& name,
                                   const std::string& value) override;
    [[nodiscard]] bool WriteDword(const std::string& key, const std::string& name,
                                  std::uint32_t value) override;
    [[nodiscard]] bool DeleteKey(const std::string& key) override;
    [[nodiscard]] bool DeleteEmptyKey(const std::string& key) override;
    [[nodiscard]] bool WriteValues(const std::string& key,
                                   std::span<const RegistryValue> values) override;

    /// The hive file this store reads and rewrites.
    [[nodiscard]] const std::string& Path() const noexcept { return path_; }

private:
    std::string path_;
    TextFiles& text_;
    std::function<void()> beforeRename_;
};

}  // namespace bermwise::platform::posix
