// platform/posix/file_replacement.cpp - the read-only rule, temporaries and their leftovers.
#include "platform/posix/file_replacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/posix/descriptor.h"

namespace bermwise::platform::posix {
namespace {

// The clock the file system stamps modification times with: on Linux the coarse one, which
// can lag the precise clock by a tick, so that a file written just after the start would seem
// older than it.
std::timespec Now() noexcept {
    std::timespec now{};
#ifdef CLOCK_REALTIME_COARSE
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
#else
    ::clock_gettime(CLOCK_REALTIME, &now);
#endif
    return now;
}

// Taken while the program is loaded, before any file is written.
const std::timespec kRunStart = Now();

bool Earlier(const std::timespec& a, const std::timespec& b) noexcept {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr std::string_view kUniqueSuffix = ".XXXXXX";

}  // namespace

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string ReplacedFile(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            std::string target(resolved);
            std::free(resolved);
            return target;
        }
    }
    return path;
}

bool WriteRefused(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;  // nothing there to protect
    return (info.st_mode & S_IWUSR) == 0 || ::access(path.c_str(), W_OK) != 0;
}

int CreateTemporary(const std::string& target, std::string& temporary) {
    const std::size_t slash = target.rfind('/');
    std::string name = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    name += kTemporaryPrefix;
    name += NameOf(target);
    name += kUniqueSuffix;
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return fd;
    // Ours while we write it: a run that looks for leftovers leaves a locked temporary alone.
    // Made after that run started, it is not one of its candidates before the lock is taken.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EINTR) {
    }
    temporary = std::move(name);
    return fd;
}

bool HasOtherNames(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink > 1;
}

namespace {

/// True when the temporary at path was left by a run that has ended: no run holds its lock,
/// and it was last written before this process started (one written later may belong to a run
/// that has not taken its lock yet). Its lock is held in lock when so, while it is removed.
bool Abandoned(const std::string& path, Descriptor& lock) {
    lock = Descriptor(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat held {};
    if (!lock.valid() || ::fstat(lock.get(), &held) != 0 || !S_ISREG(held.st_mode) ||
        !Earlier(held.st_mtim, kRunStart)) {
        return false;
    }
    int locked = -1;
    while ((locked = ::flock(lock.get(), LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    struct stat named {};
    return locked == 0 && ::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
           named.st_ino == held.st_ino;
}

}  // namespace

void RemoveLeftovers(const std::string& target) {
    const std::string folder = FolderOf(target);
    const std::string stem = std::string(kTemporaryPrefix) + NameOf(target) + ".";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name.size() != stem.size() + kUniqueSuffix.size() - 1 ||
            name.substr(0, stem.size()) != stem) {
            continue;
        }
        stale.push_back((folder == "/" ? "" : folder) + "/" + std::string(name));
    }
    ::closedir(dir);
    for (const std::string& path : stale) {
        Descriptor lock(-1);
        if (Abandoned(path, lock)) ::unlink(path.c_str());
    }
}

}  // namespace bermwise::platform::posix
