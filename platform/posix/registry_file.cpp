// platform/posix/registry_file.cpp - the hive file: lock, read, change, replace.
#include "platform/posix/registry_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <variant>

#include "platform/posix/descriptor.h"
#include "platform/posix/file_replacement.h"
#include "platform/posix/registry_hive.h"

namespace bermwise::platform::posix {
namespace {

constexpr std::string_view kRoot = "HKEY_CURRENT_USER";

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

std::string HomeFolder() {
    std::string home = Environment("HOME");
    if (home.empty()) {
        if (const passwd* entry = getpwuid(getuid());
            entry != nullptr && entry->pw_dir != nullptr) {
            home = entry->pw_dir;
        }
    }
    return home;
}

bool HasLineBreakOrNul(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// The full section path of a key below the root, or nullopt when the key cannot be one.
std::optional<std::string> FullPath(const std::string& key) {
    if (key.empty() || key.front() == '\\' || key.back() == '\\' ||
        key.find("\\\\") != std::string::npos || HasLineBreakOrNul(key)) {
        return std::nullopt;
    }
    return std::string(kRoot) + "\\" + key;
}

// mkdir -p; the folders made are private to the user, as settings folders are.
bool MakeFolders(const std::string& folder) {
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/') continue;
        const std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The hive as it is on disk: an empty one when the file is missing, nullopt when it cannot be
// read or is not a hive file.
std::optional<Hive> ReadHive(const std::string& path) {
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        if (errno == ENOENT) return Hive{};
        return std::nullopt;
    }
    std::string text;
    char buffer[8192];
    while (true) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return ParseHive(text);
}

// Applies `change` to the hive under the writers' lock and replaces the file when the change
// reports that it altered something. `change` returns false to refuse; the file stays as it is.
template <class Change>
bool Rewrite(const std::string& hivePath, const std::function<void()>& beforeRename,
             Change change) {
    // A hive that is a link to a shared file stays a link: the file it points to is replaced.
    const std::string path = ReplacedFile(hivePath);
    // A rename ignores the file's own permissions: a read-only hive is refused before anything
    // is made, also for a change that would alter nothing.
    if (WriteRefused(path)) return false;
    const std::string folder = FolderOf(path);
    if (!MakeFolders(folder)) return false;
    Descriptor lock(::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!lock.valid()) return false;
    while (::flock(lock.get(), LOCK_EX) != 0) {
        if (errno != EINTR) return false;
    }
    std::optional<Hive> hive = ReadHive(path);
    if (!hive) return false;
    bool altered = false;
    if (!change(*hive, altered)) return false;
    if (!altered) return true;

    // Under the lock no other writer owns the temporary: one left over was a crashed writer's.
    const std::string temporary = path + ".tmp";
    ::unlink(temporary.c_str());
    Descriptor out(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!out.valid()) return false;
    const std::string text = FormatHive(*hive);
    struct stat old {};
    const bool written =
        (::stat(path.c_str(), &old) != 0 || ::fchmod(out.get(), old.st_mode & 07777) == 0) &&
        WriteAll(out.get(), text.data(), text.size()) && ::fsync(out.get()) == 0;
    if (!out.Close() || !written) {
        ::unlink(temporary.c_str());
        return false;
    }
    if (beforeRename) beforeRename();
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder's entry.
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) ::fsync(dir.get());
    return true;
}

HiveEntry* FindValue(HiveKey& key, const std::string& name) {
    for (HiveEntry& entry : key.entries) {
        if (entry.name && EqualsNoCase(*entry.name, name)) return &entry;
    }
    return nullptr;
}

// Sets a value of an existing key, keeping the place of one that exists under the same name.
template <class Fill>
bool SetValue(const std::string& path, const std::function<void()>& beforeRename,
              const std::string& key, const std::string& name, Fill fill) {
    const std::optional<std::string> full = FullPath(key);
    if (!full || HasLineBreakOrNul(name)) return false;
    return Rewrite(path, beforeRename, [&](Hive& hive, bool& altered) {
        if (!hive.Exists(*full)) return false;
        HiveKey& section = hive.keys[hive.Ensure(*full)];
        HiveEntry* entry = FindValue(section, name);
        if (entry == nullptr) {
            section.entries.push_back(HiveEntry{name, HiveEntry::Kind::Verbatim, {}, 0, {}});
            entry = &section.entries.back();
        }
        fill(*entry);
        altered = true;
        return true;
    });
}

}  // namespace

std::string DefaultRegistryPath() {
    if (std::string explicitPath = Environment("BERMWISE_REGISTRY"); !explicitPath.empty()) {
        return explicitPath;
    }
    std::string config = Environment("XDG_CONFIG_HOME");
    if (config.empty()) config = HomeFolder() + "/.config";
    return config + "/kolvane/HKCU.reg";
}

RegistryFile::RegistryFile(std::string path, TextFiles& text, std::function<void()> beforeRename)
    : path_(std::move(path)), text_(text), beforeRename_(std::move(beforeRename)) {}

bool RegistryFile::CreateKey(const std::string& key) {
    const std::optional<std::string> full = FullPath(key);
    if (!full) return false;
    return Rewrite(path_, beforeRename_, [&](Hive& hive, bool& altered) {
        if (!hive.Find(*full)) {
            hive.Ensure(*full);
            altered = true;
        }
        return true;
    });
}

bool RegistryFile::KeyExists(const std::string& key) {
    const std::optional<std::string> full = FullPath(key);
    if (!full) return false;
    const std::optional<Hive> hive = ReadHive(path_);
    return hive && hive->Exists(*full);
}

std::optional<std::string> RegistryFile::ReadString(const std::string& key, const std::string& name,
                                                    std::size_t capacity) {
    const std::optional<std::string> full = FullPath(key);
    if (!full) return std::nullopt;
    std::optional<Hive> hive = ReadHive(path_);
    if (!hive) return std::nullopt;
    const std::optional<std::size_t> at = hive->Find(*full);
    if (!at) return std::nullopt;
    const HiveEntry* entry = FindValue(hive->keys[*at], name);
    if (entry == nullptr || entry->kind != HiveEntry::Kind::String) return std::nullopt;
    // The host reads into a buffer of capacity code-page bytes that also holds the terminator.
    const int bytes = text_.AnsiByteLength(entry->text);
    if (bytes < 0 || static_cast<std::size_t>(bytes) + 1 > capacity) return std::nullopt;
    return entry->text;
}

bool RegistryFile::WriteString(const std::string& key, const std::string& name,
                               const std::string& value) {
    if (HasLineBreakOrNul(value)) return false;
    return SetValue(path_, beforeRename_, key, name, [&](HiveEntry& entry) {
        entry.kind = HiveEntry::Kind::String;
        entry.text = value;
    });
}

bool RegistryFile::WriteDword(const std::string& key, const std::string& name,
                              std::uint32_t value) {
    return SetValue(path_, beforeRename_, key, name, [&](HiveEntry& entry) {
        entry.kind = HiveEntry::Kind::Dword;
        entry.dword = value;
    });
}

bool RegistryFile::WriteValues(const std::string& key, std::span<const RegistryValue> values) {
    const std::optional<std::string> full = FullPath(key);
    if (!full) return false;
    for (const RegistryValue& value : values) {
        if (HasLineBreakOrNul(value.name)) return false;
        if (const auto* text = std::get_if<std::string>(&value.data);
            text != nullptr && HasLineBreakOrNul(*text)) {
            return false;
        }
    }
    // One lock, one read, one write for the whole record: a kill leaves the old file or the
    // file with every value, never a record the host could half use.
    return Rewrite(path_, beforeRename_, [&](Hive& hive, bool& altered) {
        HiveKey& section = hive.keys[hive.Ensure(*full)];
        for (const RegistryValue& value : values) {
            HiveEntry* entry = FindValue(section, value.name);
            if (entry == nullptr) {
                section.entries.push_back(
                    HiveEntry{value.name, HiveEntry::Kind::Verbatim, {}, 0, {}});
                entry = &section.entries.back();
            }
            if (const auto* text = std::get_if<std::string>(&value.data)) {
                entry->kind = HiveEntry::Kind::String;
                entry->text = *text;
            } else {
                entry->kind = HiveEntry::Kind::Dword;
                entry->dword = std::get<std::uint32_t>(value.data);
            }
        }
        altered = true;
        return true;
    });
}

bool RegistryFile::DeleteKey(const std::string& key) {
    const std::optional<std::string> full = FullPath(key);
    if (!full) return false;
    return Rewrite(path_, beforeRename_, [&](Hive& hive, bool& altered) {
        const std::optional<std::size_t> at = hive.Find(*full);
        if (!at || hive.HasSubKeys(*full)) return false;
        hive.Erase(*at);
        altered = true;
        return true;
    });
}

bool RegistryFile::DeleteEmptyKey(const std::string& key) {
    const std::optional<std::string> full = FullPath(key);
    if (!full) return false;
    return Rewrite(path_, beforeRename_, [&](Hive& hive, bool& altered) {
        const std::optional<std::size_t> at = hive.Find(*full);
        if (!at || hive.HasSubKeys(*full)) return false;
        for (const HiveEntry& entry : hive.keys[*at].entries) {
            if (entry.name) return false;  // a value; comment lines hold nothing
        }
        hive.Erase(*at);
        altered = true;
        return true;
    });
}

}  // namespace bermwise::platform::posix
