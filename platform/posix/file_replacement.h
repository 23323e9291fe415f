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

/// Creates the temporary for target (already resolved by ReplacedFile) in its folder, open for
/// writing, mode 0600 until the caller sets the final one; its name goes to temporary. -1 when
/// it cannot be created (missing folder, no write access to the folder, no space).
[[nodiscard]] int CreateTemporary(const std::string& target, std::string& temporary);

/// Removes the temporaries of target (by their name) that were last modified before this
/// process started: they belong to a run that was killed or lost power, never to one that is
/// still writing (whose file is modified after our start). Failures are ignored.
void RemoveLeftovers(const std::string& target);

}  // namespace bermwise::platform::posix
