// platform/posix/program_files.cpp - a program file through a temporary and a rename.
#include "platform/posix/program_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace bermwise::platform::posix {

bool PosixProgramFiles::WriteProgram(const std::string& path,
                                     std::span<const unsigned char> bytes) {
    if (bytes.empty() || path.empty()) return false;
    std::vector<char> name(path.begin(), path.end());
    for (const char c : std::string_view(".XXXXXX")) name.push_back(c);
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return false;
    const std::string temporary(name.data());

    // All bytes in one request; a short write (disk full) only then goes on with the rest, and
    // any byte that does not arrive fails the whole placement.
    std::span<const unsigned char> rest = bytes;
    bool written = true;
    while (!rest.empty()) {
        const ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            written = false;
            break;
        }
        rest = rest.subspan(static_cast<std::size_t>(n));
    }
    written = written && ::fchmod(fd, 0755) == 0 && ::fsync(fd) == 0;
    if (::close(fd) != 0) written = false;
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace bermwise::platform::posix
