// platform/posix/posix_platform.h - the POSIX backend of the platform interfaces: the host's
// text files through code page 932, files by name, the running process, the local clock, and
// message boxes on standard error for runs without a display.
#pragma once

#include <string>
#include <vector>

#include "platform/cp932/cp932_text_files.h"
#include "platform/platform.h"
#include "platform/stderr_dialogs.h"

namespace bermwise::platform::posix {

/// Text files in code page 932 with CR LF line ends (see platform/cp932/cp932.h for the
/// private-use code points that carry undecodable bytes; code points the code page cannot
/// hold are written as "?"). Replacements are written to ".bermwise-tmp.<name>.XXXXXX" in the
/// target's folder, synced, and renamed over the target; a target that is a symbolic link has
/// the file it points to replaced. A target that exists read-only (owner's write bit clear, or
/// no write access) is refused before any temporary is made. Leftover temporaries of the same
/// target that no live run holds are removed when it is next replaced. A file of several names
/// (hard links) is refused as a read-only one is. The replaced file keeps the permission bits
/// of the old one; a new file gets 0644 less the umask.
class PosixTextFiles final : public Cp932TextFiles {
public:
    std::unique_ptr<TextSink> CreateReplacement(const std::string& path) override;
    /// The bytes of text as they are, through the same temporary, sync and rename.
    [[nodiscard]] bool ReplaceUtf8(const std::string& path, std::string_view text) override;

protected:
    std::unique_ptr<FileReading> OpenForReading(const std::string& path) override;
    /// Room of megabytes in large pages where the system has them.
    std::unique_ptr<char[]> NewFileRoom(std::size_t size) override;
};

/// Files by name through stat and unlink. Names with a double quote, "*" or "?" never exist
/// (the host's system cannot hold them, and they are not matched as patterns).
class PosixFileSystem final : public FileSystem {
public:
    bool FileExists(const std::string& path) override;
    [[nodiscard]] bool RemoveFile(const std::string& path) override;
    /// Never: POSIX locks are advisory, so no other program can hold a file against us.
    [[nodiscard]] bool InUse(const std::string&) override { return false; }
    /// realpath of the path; of a path that does not exist (yet), realpath of its folder and
    /// the name; relative to the working folder when not even the folder exists. Case and
    /// "\" are kept: POSIX names are case-sensitive and "\" is a character of a name.
    [[nodiscard]] std::string ResolvedPath(const std::string& path) override;
    /// fsync of the file, then of its folder.
    [[nodiscard]] bool SyncFile(const std::string& path) override;
};

/// Update locks by flock, on a descriptor open for reading only, of a lock file named by the
/// file's identity in the folder of the file (a symbolic link's target), polled until the wait
/// is over; stamps from stat (size and st_mtim).
class PosixFileLocks final : public FileLocks {
public:
    /// The lock file that the update lock of the file path names now is taken on (by the name,
    /// for a file still to be made); nullopt when that cannot be told (a loop, no access).
    [[nodiscard]] static std::optional<std::string> LockFileOf(const std::string& path);
    [[nodiscard]] std::unique_ptr<FileLock> LockForUpdate(const std::string& path,
                                                          std::chrono::milliseconds wait) override;
    std::optional<FileStamp> Stamp(const std::string& path) override;
};

/// The running program, from main()'s arguments and /proc/self/exe.
class PosixProcess final : public Process {
public:
    PosixProcess(int argc, char** argv);
    /// argv[1] ... argv[argc - 1] joined by one blank ("" without arguments).
    std::string CommandLine() override;
    /// The folder of /proc/self/exe (of argv[0] when that cannot be read), without the
    /// trailing "/"; "" for a program in the root folder.
    std::string ProgramFolder() override;
    char FolderSeparator() override { return '/'; }

private:
    std::vector<std::string> arguments_;
};

/// The local time (time zone of the process, localtime_r) as "YYYY/MM/DD HH:MM:SS".
class PosixClock final : public Clock {
public:
    std::string NowGeneralDate() override;
};

/// Message boxes on standard error, shared with the other backend.
using platform::StderrDialogs;

/// Owns one of each POSIX service; services() hands them out for a ScopedServices (registry
/// and window list are left null here; their backends are installed beside these).
class PosixPlatform {
public:
    PosixPlatform(int argc, char** argv) : process_(argc, argv) {}
    PosixPlatform(const PosixPlatform&) = delete;
    PosixPlatform& operator=(const PosixPlatform&) = delete;

    [[nodiscard]] Services services() noexcept {
        Services set;
        set.text = &text_;
        set.files = &files_;
        set.process = &process_;
        set.clock = &clock_;
        set.dialogs = &dialogs_;
        set.locks = &locks_;
        return set;
    }

private:
    PosixTextFiles text_;
    PosixFileSystem files_;
    PosixProcess process_;
    PosixClock clock_;
    StderrDialogs dialogs_;
    PosixFileLocks locks_;
};

}  // namespace bermwise::platform::posix
