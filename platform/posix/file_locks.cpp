// platform/posix/file_locks.cpp - update locks on lock files named by the file's identity, and
// file stamps.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <thread>

#include "platform/posix/descriptor.h"
#include "platform/posix/file_replacement.h"
#include "platform/posix/posix_platform.h"

namespace bermwise::platform::posix {
namespace {

bool SameFile(const struct stat& a, const struct stat& b) noexcept {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string InFolderOf(const std::string& target, std::string_view name) {
    const std::string folder = FolderOf(target);
    return (folder == "/" ? "" : folder) + "/" + std::string(kLockPrefix) + std::string(name);
}

std::string LockFileName(const std::string& target, const struct stat& info) {
    char identity[48];
    std::snprintf(identity, sizeof identity, "%llx-%llx",
                  static_cast<unsigned long long>(info.st_dev),
                  static_cast<unsigned long long>(info.st_ino));
    return InFolderOf(target, identity);
}

/// A file still to be made has no identity: its lock is its name's until it exists.
std::string NewFileLockName(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    return InFolderOf(target, std::string(kNewFileLockMark) +
                                  (slash == std::string::npos ? target : target.substr(slash + 1)));
}

/// Holds the flock of its lock file until destroyed, and removes the file first: a run that
/// waits on the removed file finds, once it has the lock, that the name no longer leads to it
/// and starts again on the name (see TryLock). The system drops the lock when the process ends,
/// however it ends; a killed run leaves only the file, which the next holder removes.
class PosixFileLock final : public FileLock {
public:
    PosixFileLock(Descriptor file, std::string path) noexcept
        : file_(std::move(file)), path_(std::move(path)) {}
    ~PosixFileLock() override {
        struct stat named {};
        struct stat held {};
        if (::lstat(path_.c_str(), &named) == 0 && ::fstat(file_.get(), &held) == 0 &&
            SameFile(named, held)) {
            ::unlink(path_.c_str());  // a folder that keeps it (sticky, read-only) keeps it
        }
    }

private:
    Descriptor file_;
    std::string path_;
};

constexpr std::chrono::milliseconds kPollInterval{20};

/// flock on a descriptor open for reading: an advisory lock needs no write access, so a lock
/// file of another user or of mode 0444 locks as well as our own. Where the system emulates
/// flock with record locks (NFS), an exclusive one wants a descriptor open for writing.
bool LockExclusively(Descriptor& file, const std::string& path) {
    for (;;) {
        if (::flock(file.get(), LOCK_EX | LOCK_NB) == 0) return true;
        if (errno == EINTR) continue;
        if (errno != EBADF) return false;
        Descriptor writable(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
        if (!writable.valid()) return false;
        file = Descriptor(writable.Release());
    }
}

enum class Attempt { Locked, Busy, Again };

/// The stat of path into info: 1 when it exists, 0 when it does not, -1 when it cannot be told.
int Examine(const std::string& path, struct stat& info) {
    if (::stat(path.c_str(), &info) == 0) return 1;
    return errno == ENOENT ? 0 : -1;
}

/// One attempt at the lock of the file path names now; the lock in lock when it was had.
Attempt TryLock(const std::string& path, std::unique_ptr<FileLock>& lock) {
    const std::string target = ReplacedFile(path);
    struct stat file {};
    const int exists = Examine(target, file);
    if (exists < 0) return Attempt::Busy;  // a loop, no access: nothing to take the lock on
    const std::string lockPath = exists ? LockFileName(target, file) : NewFileLockName(target);
    // Never through a symbolic link: it would lock, or create, a file elsewhere.
    Descriptor held(
        ::open(lockPath.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
    if (!held.valid() && errno == ENOENT && exists == 0) {
        // A file to be made in a folder that does not exist: no run can write it there (none
        // makes folders), so there is nothing to keep apart; the write itself will fail.
        lock = std::make_unique<PosixFileLock>(Descriptor(-1), std::string());
        return Attempt::Locked;
    }
    struct stat opened {};
    if (!held.valid() || ::fstat(held.get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
        !LockExclusively(held, lockPath)) {
        return Attempt::Busy;  // held by another run, or a lock file that cannot be one
    }
    struct stat named {};
    if (::lstat(lockPath.c_str(), &named) != 0 || !SameFile(named, opened)) {
        return Attempt::Again;  // its holder removed it as it let go: the name leads elsewhere
    }
    auto candidate = std::make_unique<PosixFileLock>(std::move(held), lockPath);
    // The file was made, removed or replaced between its stat and the lock: this lock file
    // belongs to no file any more and goes with candidate.
    struct stat now {};
    const int stillExists = Examine(target, now);
    if (stillExists != exists || (exists && !SameFile(now, file))) return Attempt::Again;
    lock = std::move(candidate);
    return Attempt::Locked;
}

}  // namespace

std::optional<std::string> PosixFileLocks::LockFileOf(const std::string& path) {
    if (path.empty()) return std::nullopt;
    const std::string target = ReplacedFile(path);
    struct stat file {};
    const int exists = Examine(target, file);
    if (exists < 0) return std::nullopt;
    return exists ? LockFileName(target, file) : NewFileLockName(target);
}

std::unique_ptr<FileLock> PosixFileLocks::LockForUpdate(const std::string& path,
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

std::optional<FileStamp> PosixFileLocks::Stamp(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) return std::nullopt;
    FileStamp stamp;
    stamp.size = static_cast<std::uint64_t>(info.st_size);
    stamp.modified = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 +
                     static_cast<std::int64_t>(info.st_mtim.tv_nsec);
    stamp.identity =
        static_cast<std::uint64_t>(info.st_ino) ^ (static_cast<std::uint64_t>(info.st_dev) << 48);
    return stamp;
}

}  // namespace bermwise::platform::posix
