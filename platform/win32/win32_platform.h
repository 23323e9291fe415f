// platform/win32/win32_platform.h - the Win32 backend of the platform interfaces (all but the
// window, the installer dialog and the message boxes, which platform/win32 draws beside these):
// the host's text files through code page 932, files by name, the running process, the local
// clock, the current user's registry, the top-level windows and program files. Every call is a
// wide (W) function; code page 932 is always named explicitly, never the ANSI code page, which
// need not be 932 on the machine that runs us.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/cp932/cp932_text_files.h"
#include "platform/platform.h"
#include "platform/stderr_dialogs.h"

namespace bermwise::platform::win32 {

/// Text files in code page 932 with CR LF line ends (platform/cp932/cp932.h: undecodable bytes
/// and the code page's duplicate sequences come back byte for byte). A replacement is written to
/// ".bermwise-tmp.<name>.<random>" beside the target, flushed with FlushFileBuffers and moved
/// over it with MoveFileExW(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH). A read-only
/// target (FILE_ATTRIBUTE_READONLY) is refused before any temporary is made.
class Win32TextFiles final : public Cp932TextFiles {
public:
    std::unique_ptr<TextSink> CreateReplacement(const std::string& path) override;
    /// The bytes of text as they are, through the same temporary, flush and move.
    [[nodiscard]] bool ReplaceUtf8(const std::string& path, std::string_view text) override;

protected:
    std::unique_ptr<FileReading> OpenForReading(const std::string& path) override;
};

/// Files by name through GetFileAttributesW and DeleteFileW. A folder, a hidden or system file,
/// and a name with a double quote, "*" or "?" do not count as an existing file.
class Win32FileSystem final : public FileSystem {
public:
    bool FileExists(const std::string& path) override;
    [[nodiscard]] bool RemoveFile(const std::string& path) override;
    /// A write open with every sharing mode meets a sharing or lock violation.
    [[nodiscard]] bool InUse(const std::string& path) override;
    /// GetFullPathNameW ("." and ".." gone, absolute), then for what exists the final path of
    /// its handle (links resolved, the names spelt as the folder holds them, so two spellings
    /// that differ in letter case compare equal); of a file still to be made, its folder so and
    /// the name as given. "\\" between the parts.
    [[nodiscard]] std::string ResolvedPath(const std::string& path) override;
    /// FlushFileBuffers of the file, which writes its data and its own entry.
    [[nodiscard]] bool SyncFile(const std::string& path) override;
};

/// Update locks by LockFileEx, on a handle open for reading only, of a lock file named by the
/// file's volume serial and file index in its folder, polled until the wait is over; stamps from
/// GetFileInformationByHandle (size, last write time, file index and volume).
class Win32FileLocks final : public FileLocks {
public:
    [[nodiscard]] std::unique_ptr<FileLock> LockForUpdate(const std::string& path,
                                                          std::chrono::milliseconds wait) override;
    std::optional<FileStamp> Stamp(const std::string& path) override;
};

/// The running program: GetCommandLineW and GetModuleFileNameW.
class Win32Process final : public Process {
public:
    /// The command line after the program token, exactly as the host wrote it (its quotes and
    /// blanks untouched); the blanks between the token and the first argument are skipped.
    std::string CommandLine() override;
    /// The folder of the program file, without the trailing "\".
    std::string ProgramFolder() override;
    char FolderSeparator() override { return '\\'; }
};

/// The part of a command line that follows the program token: a token that starts with a double
/// quote ends at the next double quote, any other at the first blank or tab; the blanks and tabs
/// after it are skipped. Exposed for tests.
[[nodiscard]] std::wstring ArgumentsOf(std::wstring_view commandLine);

/// The program's arguments (wmain's argv) as UTF-8, for code that parses them itself.
[[nodiscard]] std::vector<std::string> Utf8Arguments(int argc, wchar_t** argv);

/// The local time (GetLocalTime) as "YYYY/MM/DD HH:MM:SS", whatever the user's date format.
class Win32Clock final : public Clock {
public:
    std::string NowGeneralDate() override;
};

/// Message boxes on standard error, shared with the other backend.
using platform::StderrDialogs;

/// HKEY_CURRENT_USER itself. String values are REG_SZ written as UTF-16; ReadString measures a
/// value in code page 932 bytes, as the host's own fixed buffers do, so a value that would not
/// fit the host's buffer does not fit ours either.
class Win32Registry final : public Registry {
public:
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
    /// The values one after another (the registry changes one value at a time); when one
    /// fails, a key that this call created is deleted again, so no partial new record stays.
    [[nodiscard]] bool WriteValues(const std::string& key,
                                   std::span<const RegistryValue> values) override;
};

/// The titles of the desktop's top-level windows (EnumWindows, GetWindowTextW); windows without
/// a title give an empty text.
class Win32WindowList final : public WindowList {
public:
    std::vector<std::string> TopLevelTitles() override;
};

/// Program files on Windows: '\' between folders; the bytes go to a temporary beside the target,
/// are flushed to disk and moved over it. A running copy of the old program cannot be replaced
/// on Windows: that fails and leaves it.
class Win32ProgramFiles final : public ProgramFiles {
public:
    char FolderSeparator() override { return '\\'; }
    [[nodiscard]] bool WriteProgram(const std::string& path,
                                    std::span<const unsigned char> bytes) override;
};

/// A crash (access violation, an exception no one catches) ends the process with this status
/// and writes one line to standard error, instead of a system dialog that waits for a user: the
/// host and the tests see a fixed code. Installed by every main().
inline constexpr unsigned kCrashExitCode = 70;
void ExitOnCrash() noexcept;

/// Owns one of each Win32 service but the dialogs; services() hands them out for a
/// ScopedServices, with the standard-error message boxes (a window program puts its own
/// message boxes in their place).
class Win32Platform {
public:
    Win32Platform() = default;
    Win32Platform(const Win32Platform&) = delete;
    Win32Platform& operator=(const Win32Platform&) = delete;

    [[nodiscard]] Services services() noexcept {
        Services set;
        set.text = &text_;
        set.files = &files_;
        set.process = &process_;
        set.clock = &clock_;
        set.dialogs = &dialogs_;
        set.registry = &registry_;
        set.windows = &windows_;
        set.locks = &locks_;
        return set;
    }

private:
    Win32TextFiles text_;
    Win32FileSystem files_;
    Win32Process process_;
    Win32Clock clock_;
    StderrDialogs dialogs_;
    Win32Registry registry_;
    Win32WindowList windows_;
    Win32FileLocks locks_;
};

}  // namespace bermwise::platform::win32
