// platform/posix/program_files.cpp - a program file through a temporary and a rename.
#include "platform/posix/program_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/posix/descriptor.h"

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
    const bool written = WriteAll(fd, bytes.data(), bytes.size()) && ::fchmod(fd, 0755) == 0 &&
                         ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace bermwise::platform::posix
