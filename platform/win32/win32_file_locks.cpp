// platform/win32/win32_file_locks.cpp - update locks on lock files named by the file's
// identity, file stamps and resolved paths.
#include <windows.h>

#include <cwchar>
#include <string_view>
#include <thread>

#include "platform/win32/file_handle.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_platform.h"

namespace bermwise::platform::win32 {
namespace {

/// A handle for examining what path names, a folder as well as a file; invalid when missing.
FileHandle OpenForInformation(const std::wstring& path) {
    return FileHandle(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

std::wstring FullPath(const std::wstring& path) {
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) return path;
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.resize(length);
    }
}

/// The final path of an existing file or folder, without the "\\?\" the system puts before it;
/// empty when it does not exist.
std::wstring FinalPath(const std::wstring& path) {
    const FileHandle file = OpenForInformation(path);
    if (!file.valid()) return {};
    std::wstring final(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(
            file.get(), final.data(), static_cast<DWORD>(final.size()), VOLUME_NAME_DOS);
        if (length == 0) return {};
        if (length < final.size()) {
            final.resize(length);
            break;
        }
        final.resize(length + 1);
    }
    if (final.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\" + final.substr(7);
    if (final.rfind(L"\\\\?\\", 0) == 0) return final.substr(4);
    return final;
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) noexcept {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

/// What path names: 1 with its information, 0 when it does not exist, -1 when it cannot be
/// told; 2 when not even its folder exists.
int Examine(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info) {
    const FileHandle file = OpenForInformation(path);
    if (file.valid()) return GetFileInformationByHandle(file.get(), &info) != 0 ? 1 : -1;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return 0;
    return error == ERROR_PATH_NOT_FOUND ? 2 : -1;
}

constexpr std::wstring_view kLockPrefix = L".bermwise-lock.";
constexpr std::wstring_view kNewFileLockMark = L"new.";

/// Holds the byte-range lock of its lock file until destroyed, and removes the file first: a
/// run that waits on it finds, once it has the lock, that the name no longer leads to it and
/// starts again on the name. The system drops the lock when the handle closes, however the
/// process ends; a killed run leaves only the file, which the next holder removes.
class Win32FileLock final : public FileLock {
public:
    Win32FileLock(FileHandle file, std::wstring path) noexcept
        : file_(std::move(file)), path_(std::move(path)) {}
    ~Win32FileLock() override {
        BY_HANDLE_FILE_INFORMATION named{};
        BY_HANDLE_FILE_INFORMATION held{};
        // Open for sharing with delete: the file goes when this handle closes.
        if (file_.valid() && Examine(path_, named) == 1 &&
            GetFileInformationByHandle(file_.get(), &held) != 0 && SameFile(named, held)) {
            DeleteFileW(path_.c_str());
        }
    }

private:
    FileHandle file_;
    std::wstring path_;
};

constexpr std::chrono::milliseconds kPollInterval{20};

enum class Attempt { Locked, Busy, Again };

/// One attempt at the lock of the file path names now; the lock in lock when it was had. The
/// lock file is named by the file's volume serial and file index in the file's folder, or by
/// its name while it does not exist yet.
Attempt TryLock(const std::string& path, std::unique_ptr<FileLock>& lock) {
    const std::wstring full = FullPath(WidePath(path));
    std::wstring target = FinalPath(full);
    if (target.empty()) target = full;
    const std::size_t slash = target.find_last_of(L'\\');
    const std::wstring folder = slash == std::wstring::npos ? L"" : target.substr(0, slash + 1);
    BY_HANDLE_FILE_INFORMATION file{};
    const int exists = Examine(target, file);
    if (exists == 2) {
        // A file to be made in a folder that does not exist: no run can write it there (none
        // makes folders), so there is nothing to keep apart; the write itself will fail.
        lock = std::make_unique<Win32FileLock>(FileHandle(), std::wstring());
        return Attempt::Locked;
    }
    if (exists < 0) return Attempt::Busy;
    wchar_t identity[48];
    swprintf(identity, 48, L"%lx-%lx%08lx", file.dwVolumeSerialNumber, file.nFileIndexHigh,
             file.nFileIndexLow);
    const std::wstring lockPath =
        folder + std::wstring(kLockPrefix) +
        (exists == 1 ? std::wstring(identity)
                     : std::wstring(kNewFileLockMark) + target.substr(slash + 1));
    // Read access is all a byte-range lock needs: a lock file of any owner or attribute serves.
    // Never through a link: it would lock, or create, a file elsewhere.
    FileHandle held(CreateFileW(
        lockPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION opened{};
    OVERLAPPED range{};
    if (!held.valid() || GetFileInformationByHandle(held.get(), &opened) == 0 ||
        (opened.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) !=
            0 ||
        LockFileEx(held.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                   &range) == 0) {
        return Attempt::Busy;  // held by another run, or a lock file that cannot be one
    }
    BY_HANDLE_FILE_INFORMATION named{};
    if (Examine(lockPath, named) != 1 || !SameFile(named, opened)) {
        return Attempt::Again;  // its holder removed it as it let go: the name leads elsewhere
    }
    auto candidate = std::make_unique<Win32FileLock>(std::move(held), lockPath);
    // The file was made, removed or replaced between its examination and the lock: this lock
    // file belongs to no file any more and goes with candidate.
    BY_HANDLE_FILE_INFORMATION now{};
    const int stillExists = Examine(target, now);
    if (stillExists != exists || (exists == 1 && !SameFile(now, file))) return Attempt::Again;
    lock = std::move(candidate);
    return Attempt::Locked;
}

}  // namespace

std::string Win32FileSystem::ResolvedPath(const std::string& path) {
    if (path.empty()) return path;
    const std::wstring full = FullPath(WidePath(path));
    if (std::wstring final = FinalPath(full); !final.empty()) return Narrow(final);
    // A file still to be made: its folder resolved, the name as it will be created.
    const std::size_t slash = full.find_last_of(L'\\');
    if (slash != std::wstring::npos) {
        if (std::wstring folder = FinalPath(full.substr(0, slash + 1)); !folder.empty()) {
            if (folder.back() != L'\\') folder.push_back(L'\\');
            return Narrow(folder + full.substr(slash + 1));
        }
    }
    return Narrow(full);
}

std::unique_ptr<FileLock> Win32FileLocks::LockForUpdate(const std::string& path,
                                                        std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // A lock file let go of, or a file replaced, just as it was taken: tried again at once, a
    // few times, before it counts as held.
    constexpr int kMostAgain = 100;
    for (int again = 0;;) {
        std::unique_ptr<FileLock> lock;
        const Attempt attempt = path.empty() ? Attempt::Busy : TryLock(path, lock);
        if (attempt == Attempt::Locked) return lock;
        if (attempt == Attempt::Again && ++again < kMostAgain) continue;
        if (std::chrono::steady_clock::now() >= deadline) return nullptr;
        std::this_thread::sleep_for(kPollInterval);
    }
}

std::optional<FileStamp> Win32FileLocks::Stamp(const std::string& path) {
    if (path.empty()) return std::nullopt;
    const FileHandle file = OpenForInformation(WidePath(path));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file.valid() || GetFileInformationByHandle(file.get(), &info) == 0) return std::nullopt;
    FileStamp stamp;
    stamp.size = static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
    const std::uint64_t ticks =  // 100 ns since 1601
        static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32 |
        info.ftLastWriteTime.dwLowDateTime;
    stamp.modified = static_cast<std::int64_t>(ticks * 100);
    stamp.identity = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow) ^
                     (static_cast<std::uint64_t>(info.dwVolumeSerialNumber) << 48);
    return stamp;
}

}  // namespace bermwise::platform::win32
