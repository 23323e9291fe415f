// platform/posix/descriptor.h - a POSIX file descriptor owned by one scope (private to the
// POSIX backend).
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace bermwise::platform::posix {

/// A file descriptor closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) noexcept : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(Descriptor&& other) noexcept : fd_(other.Release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            Close();
            fd_ = other.Release();
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    [[nodiscard]] int get() const noexcept { return fd_; }
    [[nodiscard]] bool valid() const noexcept { return fd_ >= 0; }
    /// Gives up the descriptor without closing it.
    [[nodiscard]] int Release() noexcept {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    /// Closes now and reports whether the close succeeded (a deferred write error shows here);
    /// true when there was nothing to close.
    bool Close() noexcept {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

/// Writes all size bytes, going on after a short write or an interrupted call; false on an
/// error (disk full, quota, I/O) or a write that makes no progress.
[[nodiscard]] inline bool WriteAll(int fd, const void* data, std::size_t size) noexcept {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace bermwise::platform::posix
