// platform/locks.h - update locks and stamps of files: a run holds a file from its read to its
// write-back.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/services.h"

namespace bermwise::platform {

// ---------------------------------------------------------------------------------------------
// Runs that read a file, work on it and write it back (the goal seeking of a project) take the
// file's lock for the whole of that, and compare its stamp before they write it back, so that
// two runs on one project never lose one's result and a project changed meanwhile by someone
// else is not overwritten.

/// What the system records of a file's content: its size, last modification time and the file
/// itself. Two stamps of one path that differ mean that the file was changed (or replaced by a
/// rename, which a modification time as coarse as the system's clock may not show) between them.
struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t modified = 0;   ///< [ns] since the system's own epoch; compared only
    std::uint64_t identity = 0;  ///< POSIX: inode (with the device mixed in); Windows: the file
                                 ///< index with the volume serial; compared only
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

/// A file's update lock, held until this object is destroyed (also when the process ends, in
/// any way: a killed run never leaves a project locked).
class FileLock {
public:
    virtual ~FileLock() = default;
};

/// Update locks and stamps of files by name.
struct FileLocks {
    virtual ~FileLocks() = default;
    /// Takes the exclusive update lock of the file at path, waiting up to `wait` while another
    /// run (of this or another process) holds it; nullptr when it could not be had by then. The
    /// lock is the file's, not its name's: it is advisory, taken on a lock file beside the file
    /// (a symbolic link's target) that is named by the file's identity (POSIX: device and inode;
    /// Windows: volume serial and file index), so two names of one file in a folder (hard
    /// links) are one lock. The lock file is opened for reading only, so one of any owner or
    /// mode serves; it is made when missing and removed by its holder as it lets go (a run that
    /// waited on it then starts again on the file). A run never goes on unlocked: a lock file
    /// that cannot be opened or locked (a folder in its place, a symbolic link, no access to the
    /// folder, a name that cannot be examined) gives nullptr after the wait as a held one
    /// does. A file still to be made (a new output) is locked by its name until it exists; its
    /// lock file too is removed as the lock is let go, so no lock file stays for a file that
    /// does not exist. A file to be made in a folder that does not exist gets a lock that holds
    /// nothing: no run can write it there. The file itself is opened only to be examined.
    [[nodiscard]] virtual std::unique_ptr<FileLock> LockForUpdate(
        const std::string& path, std::chrono::milliseconds wait) = 0;
    /// The stamp of the file at path (a symbolic link's target); nullopt when it is missing or
    /// cannot be examined.
    virtual std::optional<FileStamp> Stamp(const std::string& path) = 0;
};

}  // namespace bermwise::platform
