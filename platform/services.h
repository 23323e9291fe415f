// platform/services.h - the one process-wide set of platform interfaces that main() installs (tests
// install fakes for their scope), and the shorthands that reach its members. Each interface
// has a header of its own; including this one alone pulls in none of them.
#pragma once

namespace bermwise::platform {

struct TextFiles;
struct FileSystem;
struct Process;
struct Clock;
struct Dialogs;
struct Registry;
struct WindowList;
struct FileLocks;

/// The process-wide set. Every member is non-null once main() (or a test) installed a set.
struct Services {
    TextFiles* text = nullptr;
    FileSystem* files = nullptr;
    Process* process = nullptr;
    Clock* clock = nullptr;
    Dialogs* dialogs = nullptr;
    Registry* registry = nullptr;
    WindowList* windows = nullptr;
    FileLocks* locks = nullptr;
};

/// The installed set (all members null before anything was installed).
[[nodiscard]] const Services& Current() noexcept;

/// Installs a set for the process (main) or for a scope (a test) and puts the previous set back
/// when it is destroyed. Members left null in the new set are taken from the previous one.
class ScopedServices {
public:
    explicit ScopedServices(const Services& services) noexcept;
    ~ScopedServices();
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

private:
    Services previous_;
};

// Shorthands for the members of the installed set; each asserts that one was installed.
[[nodiscard]] TextFiles& Text();
[[nodiscard]] FileSystem& Files();
[[nodiscard]] Process& ThisProcess();
[[nodiscard]] Clock& WallClock();
[[nodiscard]] Dialogs& Ui();
[[nodiscard]] Registry& CurrentUserRegistry();
[[nodiscard]] WindowList& Windows();
[[nodiscard]] FileLocks& Locks();

}  // namespace bermwise::platform
