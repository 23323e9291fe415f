// platform/win32/win32_file_locks.cpp - update locks on lock files beside a file, and file
// stamps, on Windows.
#include <windows.h>

#include <thread>

#include "platform/win32/wide_text.h"
#include "platform/win32/win32_platform.h"

namespace bermwise::platform::win32 {
namespace {

/// Holds the lock of its handle until destroyed (the system drops it when the process ends,
/// however it ends). An invalid handle holds nothing.
class Win32FileLock final : public FileLock {
public:
    explicit Win32FileLock(HANDLE file) noexcept : file_(file) {}
    ~Win32FileLock() override {
        if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    }
    Win32FileLock(const Win32FileLock&) = delete;
    Win32FileLock& operator=(const Win32FileLock&) = delete;

private:
    HANDLE file_;
};

constexpr std::chrono::milliseconds kPollInterval{20};

}  // namespace

std::unique_ptr<FileLock> Win32FileLocks::LockForUpdate(const std::string& path,
                                                        std::chrono::milliseconds wait) {
    const std::wstring lockPath = WidePath(path) + L".lock";
    // Shared for reading and writing: the lock is the byte range, not the opening, so that a
    // run waiting for it can open the file too.
    HANDLE file = CreateFileW(lockPath.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::make_unique<Win32FileLock>(INVALID_HANDLE_VALUE);  // nowhere to lock
    }
    auto lock = std::make_unique<Win32FileLock>(file);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        OVERLAPPED whole{};
        if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                       &whole)) {
            return lock;
        }
        // A file system without locks cannot keep two runs apart; the run goes on as where no
        // lock file can be made.
        if (GetLastError() != ERROR_LOCK_VIOLATION) {
            return std::make_unique<Win32FileLock>(INVALID_HANDLE_VALUE);
        }
        if (std::chrono::steady_clock::now() >= deadline) return nullptr;
        std::this_thread::sleep_for(kPollInterval);
    }
}

std::optional<FileStamp> Win32FileLocks::Stamp(const std::string& path) {
    if (path.empty()) return std::nullopt;
    HANDLE file = CreateFileW(WidePath(path).c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(file, &info) != FALSE;
    CloseHandle(file);
    if (!known) return std::nullopt;
    FileStamp stamp;
    stamp.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    // 100 ns ticks since 1601 as nanoseconds.
    const std::uint64_t ticks =
        (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
        info.ftLastWriteTime.dwLowDateTime;
    stamp.modified = static_cast<std::int64_t>(ticks) * 100;
    stamp.identity =
        ((static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow) ^
        (static_cast<std::uint64_t>(info.dwVolumeSerialNumber) << 48);
    return stamp;
}

}  // namespace bermwise::platform::win32
