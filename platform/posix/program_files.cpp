// platform/posix/program_files.cpp - a program file through a temporary and a rename.
#include "platform/posix/program_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/descriptor.h"
#include "platform/posix/file_replacement.h"

namespace bermwise::platform::posix {

bool PosixProgramFiles::WriteProgram(const std::string& path,
                                     std::span<const unsigned char> bytes) {
    if (bytes.empty() || path.empty()) return false;
    // A program file made read-only is refused as every other read-only target is; the
    // installer's own files are 0755 and never are.
    if (WriteRefused(path)) return false;
    RemoveLeftovers(path);
    std::string temporary;
    const int fd = CreateTemporary(path, temporary);
    if (fd < 0) return false;

    // All bytes in one request; a short write (disk full) only then goes on with the rest, and
    // any byte that does not arrive fails the whole placement.
    const bool written =
        WriteAll(fd, bytes.data(), bytes.size()) && ::fchmod(fd, 0755) == 0 && ::fsync(fd) == 0;
    const Descriptor lock(::dup(fd));  // the temporary's lock, through the rename
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace bermwise::platform::posix
