// platform/posix/file_locks.cpp - update locks on lock files beside a file, and file stamps.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/posix/descriptor.h"
#include "platform/posix/file_replacement.h"
#include "platform/posix/posix_platform.h"

namespace bermwise::platform::posix {
namespace {

/// Holds the flock of its descriptor until destroyed (the system drops it when the process
/// ends, however it ends). An invalid descriptor holds nothing.
class PosixFileLock final : public FileLock {
public:
    explicit PosixFileLock(int fd) noexcept : file_(fd) {}

private:
    Descriptor file_;
};

constexpr std::chrono::milliseconds kPollInterval{20};

}  // namespace

std::unique_ptr<FileLock> PosixFileLocks::LockForUpdate(const std::string& path,
                                                        std::chrono::milliseconds wait) {
    const std::string lockPath = ReplacedFile(path) + ".lock";
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return std::make_unique<PosixFileLock>(-1);  // nowhere to lock: see the header
    auto lock = std::make_unique<PosixFileLock>(fd);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return lock;
        if (errno == EINTR) continue;
        // A file system without locks cannot keep two runs apart; the run goes on as where no
        // lock file can be made.
        if (errno != EWOULDBLOCK) return std::make_unique<PosixFileLock>(-1);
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
