// tests/support/real_platform.h - the real backend of the system the tests were built for (POSIX,
// or Win32 under Wine) installed for one test's scope, for tests that read and write actual files
// through the layers above the platform.
#pragma once

#include "platform/platform.h"
#ifdef _WIN32
#include "platform/win32/win32_platform.h"
#else
#include "platform/posix/posix_platform.h"
#endif

namespace bermwise::test {

#ifdef _WIN32
using NativeTextFiles = platform::win32::Win32TextFiles;
using NativeFileSystem = platform::win32::Win32FileSystem;
using NativeFileLocks = platform::win32::Win32FileLocks;
#else
using NativeTextFiles = platform::posix::PosixTextFiles;
using NativeFileSystem = platform::posix::PosixFileSystem;
using NativeFileLocks = platform::posix::PosixFileLocks;
#endif

/// Installs the real text files, file system, process (no arguments), clock and standard-error
/// dialogs while it lives; puts the previous set back when destroyed.
class RealPlatform {
public:
    RealPlatform() : scope_(backend_.services()) {}
    RealPlatform(const RealPlatform&) = delete;
    RealPlatform& operator=(const RealPlatform&) = delete;

    [[nodiscard]] platform::Services services() noexcept { return backend_.services(); }

private:
#ifdef _WIN32
    platform::win32::Win32Platform backend_;
#else
    platform::posix::PosixPlatform backend_{0, nullptr};
#endif
    platform::ScopedServices scope_;  // last: installs backend_
};

}  // namespace bermwise::test
