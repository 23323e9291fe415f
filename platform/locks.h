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
    /// Takes the exclusive update lock of path, waiting up to `wait` while another run (of this
    /// or another process) holds it; nullptr when it is still held after that. The lock is
    /// advisory: it is taken on the lock file named path + ".lock" beside the file, which is
    /// created when missing and never removed (removing it while another run waits would let
    /// two runs in), so a POSIX run and a Windows run over a shared folder exclude each other
    /// too (POSIX: flock; Windows: LockFileEx on that file). The file at path itself is neither
    /// needed nor opened. Where no lock file can be made (a folder the user may not write in)
    /// the returned lock holds nothing: a run there cannot write its file back anyway.
    [[nodiscard]] virtual std::unique_ptr<FileLock> LockForUpdate(
        const std::string& path, std::chrono::milliseconds wait) = 0;
    /// The stamp of the file at path (a symbolic link's target); nullopt when it is missing or
    /// cannot be examined.
    virtual std::optional<FileStamp> Stamp(const std::string& path) = 0;
};

}  // namespace bermwise::platform
