// platform/win32/file_handle.h - a file handle owned by one scope, and the temporary file that
// replaces a target whole (private to the Win32 backend).
#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>

namespace bermwise::platform::win32 {

/// Closes its handle when destroyed.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle = INVALID_HANDLE_VALUE) noexcept : handle_(handle) {}
    ~FileHandle() { Close(); }
    FileHandle(FileHandle&& other) noexcept : handle_(other.handle_) {
        other.handle_ = INVALID_HANDLE_VALUE;
    }
    FileHandle& operator=(FileHandle&& other) noexcept {
        if (this != &other) {
            Close();
            handle_ = other.handle_;
            other.handle_ = INVALID_HANDLE_VALUE;
        }
        return *this;
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    [[nodiscard]] bool valid() const noexcept { return handle_ != INVALID_HANDLE_VALUE; }
    [[nodiscard]] HANDLE get() const noexcept { return handle_; }
    /// Closes the handle now; false when closing failed.
    bool Close() noexcept {
        if (!valid()) return true;
        const bool closed = CloseHandle(handle_) != 0;
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE handle_;
};

/// A new file ".bermwise-tmp.<name>.<random>" in the target's folder that takes the target's
/// place only when it was written whole and flushed to disk. Destroyed before that, it removes
/// itself: a failed write leaves the target as it was.
class Temporary {
public:
    /// The temporary for target (a UTF-16 path with "\"), or nullopt when target is a folder, a
    /// read-only file or a file of several names (refused before anything is created), or no
    /// file can be made beside it.
    static std::optional<Temporary> Beside(const std::wstring& target);

    ~Temporary();
    Temporary(Temporary&& other) noexcept;
    Temporary& operator=(Temporary&&) = delete;
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    /// Writes all of the bytes; false on any failure (disk full).
    [[nodiscard]] bool Write(const void* data, std::size_t size);
    /// Flushes the file to disk (FlushFileBuffers) and moves it over the target with
    /// MoveFileExW(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH); without durable, only the
    /// move, and the system writes both when it will (a file that is soon replaced again). False
    /// leaves the target as it was and removes the temporary.
    [[nodiscard]] bool ReplaceTarget(const std::wstring& target, bool durable = true);

    [[nodiscard]] const std::wstring& path() const noexcept { return path_; }

private:
    Temporary(FileHandle file, std::wstring path) noexcept
        : file_(std::move(file)), path_(std::move(path)) {}
    void Discard() noexcept;

    FileHandle file_;
    std::wstring path_;
};

/// Replaces target whole with these bytes through a Temporary; false leaves it as it was.
[[nodiscard]] bool ReplaceWhole(const std::wstring& target, const void* data, std::size_t size);

}  // namespace bermwise::platform::win32
