// platform/posix/posix_system.cpp - files by name, the running process, the clock and the
// message boxes of runs without a display.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>

#include "platform/posix/descriptor.h"
#include "platform/posix/file_replacement.h"
#include "platform/posix/posix_platform.h"

namespace bermwise::platform::posix {
namespace {

/// Characters the host's file system cannot hold in a name; wildcards are not matched as
/// patterns, so a name with one never names a file.
bool HoldsForbiddenCharacter(const std::string& path) {
    return path.find_first_of("\"*?") != std::string::npos;
}

bool IsPlainFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<std::string> RealPath(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return std::nullopt;
    std::string text(resolved);
    std::free(resolved);
    return text;
}

std::string FolderWithoutSeparator(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return path.substr(0, slash);
}

}  // namespace

bool PosixFileSystem::FileExists(const std::string& path) {
    if (path.empty() || HoldsForbiddenCharacter(path)) return false;
    return IsPlainFile(path);
}

bool PosixFileSystem::RemoveFile(const std::string& path) {
    if (path.empty() || !IsPlainFile(path)) return false;
    return ::unlink(path.c_str()) == 0;
}

bool PosixFileSystem::SyncFile(const std::string& path) {
    if (path.empty() || !IsPlainFile(path)) return false;
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid() || ::fsync(file.get()) != 0) return false;
    // The rename that put the file there is durable only with its folder.
    const Descriptor folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return folder.valid() && ::fsync(folder.get()) == 0;
}

bool PosixFileSystem::MakeFolder(const std::string& path) {
    if (path.empty()) return false;
    const auto isFolder = [](const std::string& folder) {
        struct stat info {};
        return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    };
    // Each folder from the top down; one that is there already (also made meanwhile by another
    // program) is fine, whatever mkdir said.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (!folder.empty() && !isFolder(folder) && ::mkdir(folder.c_str(), 0777) != 0 &&
            !isFolder(folder)) {
            return false;
        }
        if (slash == std::string::npos) break;
    }
    return isFolder(path);
}

std::string PosixFileSystem::ResolvedPath(const std::string& path) {
    if (path.empty()) return path;
    if (std::optional<std::string> whole = RealPath(path)) return *whole;
    // A file still to be made: its folder resolved, the name as it will be created.
    const std::size_t slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (std::optional<std::string> resolved = RealPath(folder)) {
        if (resolved->back() != '/') resolved->push_back('/');
        return *resolved + name;
    }
    if (path.front() == '/') return path;
    std::string absolute;
    if (char* cwd = ::getcwd(nullptr, 0)) {
        absolute = cwd;
        std::free(cwd);
        absolute.push_back('/');
    }
    return absolute + path;
}

PosixProcess::PosixProcess(int argc, char** argv) {
    for (int i = 0; i < argc; ++i) arguments_.emplace_back(argv[i] != nullptr ? argv[i] : "");
}

std::string PosixProcess::CommandLine() {
    std::string line;
    for (std::size_t i = 1; i < arguments_.size(); ++i) {
        if (i > 1) line.push_back(' ');
        line.append(arguments_[i]);
    }
    return line;
}

std::string PosixProcess::ProgramFolder() {
    std::string path(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0) {
            path.clear();
            break;
        }
        if (static_cast<std::size_t>(length) < path.size()) {
            path.resize(static_cast<std::size_t>(length));
            break;
        }
        path.resize(path.size() * 2);  // the link may have been cut off: try a larger buffer
    }
    if (path.empty() && !arguments_.empty()) {
        // No /proc: the program's own name as it was started, made absolute where possible.
        path = arguments_[0];
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            path = resolved;
            std::free(resolved);
        }
    }
    return FolderWithoutSeparator(path);
}

std::string PosixClock::NowGeneralDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (::localtime_r(&now, &local) == nullptr) return {};
    char text[64];
    const int length =
        std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", local.tm_year + 1900,
                      local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return length > 0 ? std::string(text, static_cast<std::size_t>(length)) : std::string();
}

}  // namespace bermwise::platform::posix
