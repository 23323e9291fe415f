// platform/win32/win32_file_locks.cpp - update locks on lock files beside a file, file stamps
// and resolved paths.
#include <windows.h>

#include <thread>

#include "platform/win32/file_handle.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_platform.h"

namespace bermwise::platform::win32 {
namespace {

/// Holds the byte-range lock of its lock file until destroyed (the system drops it when the
/// handle closes, however the process ends). An invalid handle holds nothing.
class Win32FileLock final : public FileLock {
public:
    explicit Win32FileLock(FileHandle file) noexcept : file_(std::move(file)) {}

private:
    FileHandle file_;
};

constexpr std::chrono::milliseconds kPollInterval{20};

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
    FileHandle file(CreateFileW((WidePath(path) + L".lock").c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (path.empty() || !file.valid()) {
        return std::make_unique<Win32FileLock>(FileHandle());  // nowhere to lock: see the header
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        OVERLAPPED range{};
        if (LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                       &range) != 0) {
            return std::make_unique<Win32FileLock>(std::move(file));
        }
        const DWORD error = GetLastError();
        // A file system without locks cannot keep two runs apart; the run goes on as where no
        // lock file can be made.
        if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
            return std::make_unique<Win32FileLock>(FileHandle());
        }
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
