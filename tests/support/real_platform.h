// tests/support/real_platform.h - the real POSIX backend installed for one test's scope, for
// tests that read and write actual files through the layers above the platform.
#pragma once

#include "platform/platform.h"
#include "platform/posix/posix_platform.h"

namespace bermwise::test {

/// Installs the POSIX text files, file system, process (no arguments), clock and standard-error
/// dialogs while it lives; puts the previous set back when destroyed.
class RealPlatform {
  public:
    RealPlatform() : scope_(backend_.services()) {}
    RealPlatform(const RealPlatform&) = delete;
    RealPlatform& operator=(const RealPlatform&) = delete;

    [[nodiscard]] platform::Services services() noexcept { return backend_.services(); }

  private:
    platform::posix::PosixPlatform backend_{0, nullptr};
    platform::ScopedServices scope_;  // last: installs backend_
};

}  // namespace bermwise::test
