// platform/posix/file_replacement.h - what every whole-file replacement of the POSIX backend
// shares: the read-only rule, the temporaries' names, and the removal of leftovers that a killed
// run left beside a file (private to the POSIX backend).
#pragma once

#include <string>
#include <string_view>

namespace bermwise::platform::posix {

/// Every temporary of a replacement is named kTemporaryPrefix + the target's file name + "." +
/// six characters, in the target's folder: ".bermwise-tmp.site.kvp.a1B2c3". The name tells a
/// later run which file a leftover belonged to.
inline constexpr std::string_view kTemporaryPrefix = ".bermwise-tmp.";

/// The update lock of a file is taken on kLockPrefix + its identity (device and inode, in hex)
/// in its folder: ".bermwise-lock.803-1a2b3c". Two names of one file (hard links) in a folder
/// share it; the file's holder removes it as it lets go. A file still to be made is locked by
/// its name until it exists: kLockPrefix + kNewFileLockMark + its name.
inline constexpr std::string_view kLockPrefix = ".bermwise-lock.";
inline constexpr std::string_view kNewFileLockMark = "new.";

/// The folder part of path ("." without one, "/" for a file in the root).
[[nodiscard]] std::string FolderOf(const std::string& path);

/// The file a replacement of path replaces: a symbolic link's final target, so that the link
/// stays a link; path itself otherwise (also when the link dangles).
[[nodiscard]] std::string ReplacedFile(const std::string& path);

/// True when path exists and this user may not write it: the system refuses write access, or
/// the owner's write bit is clear (so a read-only file is refused also for root, whom the
/// system lets write anything). A rename would replace such a file all the same, so every
/// replacement asks this first, before any temporary is made. A missing file is not refused.
[[nodiscard]] bool WriteRefused(const std::string& path);

/// True when path is a plain file with more than one name (hard links). A replacement by rename
/// would leave the other names on the old content, so replacements refuse such a file.
[[nodiscard]] bool HasOtherNames(const std::string& path);

/// Creates the temporary for target (already resolved by ReplacedFile) in its folder, open for
/// writing, mode 0600 until the caller sets the final one; its name goes to temporary. -1 when
/// it cannot be created (missing folder, no write access to the folder, no space). The
/// descriptor holds the temporary's flock: the writer keeps a descriptor of it (a dup) open
/// until the rename is done, so that no other run takes it for a leftover meanwhile.
[[nodiscard]] int CreateTemporary(const std::string& target, std::string& temporary);

/// Removes the temporaries of target (by their name) that belong to no live run: no run holds
/// their lock, and they were last modified before this process started. Those are a killed
/// run's, never one still writing (which holds its lock, however long ago it last wrote).
/// Failures are ignored.
void RemoveLeftovers(const std::string& target);

}  // namespace bermwise::platform::posix
