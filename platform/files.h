// platform/files.h - files and folders by name, the running program and the wall clock.
#pragma once

#include <string>

#include "platform/services.h"

namespace bermwise::platform {

/// Files and folders by name.
struct FileSystem {
    virtual ~FileSystem() = default;
    /// True when path names an existing plain file. Empty paths, folders and names that the
    /// host's system cannot hold (a double quote, wildcard characters) give false; any error
    /// gives false. Never fails.
    virtual bool FileExists(const std::string& path) = 0;
    /// Deletes a plain file; false when it is missing or cannot be deleted. (Not DeleteFile:
    /// windows.h makes that name a macro.)
    [[nodiscard]] virtual bool RemoveFile(const std::string& path) = 0;
    /// True when another program holds the file at path so that it can be neither replaced nor
    /// deleted now: Windows keeps a running program's file open, a spreadsheet the CSV it shows,
    /// an editor may open a project without sharing. False when it is free or missing. POSIX
    /// has no such holds (its locks are advisory), so there it is always false.
    [[nodiscard]] virtual bool InUse(const std::string& path) = 0;
    /// The path as the system resolves it, so that two paths naming one file (also one that
    /// does not exist yet) compare equal: absolute, with "." and ".." and symbolic links
    /// resolved as far as the folders exist, in the system's own spelling. Never fails; this
    /// default, for stores that resolve nothing (in-memory files), gives path as it is.
    [[nodiscard]] virtual std::string ResolvedPath(const std::string& path) { return path; }
    /// Flushes the plain file at path, and its entry in the folder, to disk: a replacement made
    /// without its flush (TextSink::SkipSync) then survives a crash of the system as one made
    /// with it. For the one file of a series of replacements that stays (a goal seek's last
    /// result CSV). False when it is no plain file or the flush fails.
    [[nodiscard]] virtual bool SyncFile(const std::string& path) = 0;
    /// Makes the folder at path, and every folder above it that is missing, as `mkdir -p`
    /// would. True when path names a folder afterwards (also one that was there already);
    /// false when a part of it is a file, or cannot be made.
    [[nodiscard]] virtual bool MakeFolder(const std::string& path) = 0;
};

/// The running program.
struct Process {
    virtual ~Process() = default;
    /// The command-line text that follows the program path: the arguments joined by one blank.
    virtual std::string CommandLine() = 0;
    /// Folder of the program file itself, without a trailing separator.
    virtual std::string ProgramFolder() = 0;
    /// The character this system puts between folder names in a path it builds (a file beside
    /// the program): '/' on POSIX, '\' on Windows.
    virtual char FolderSeparator() = 0;
};

/// The wall clock.
struct Clock {
    virtual ~Clock() = default;
    /// Current local date and time in the system's general date form, "YYYY/MM/DD HH:MM:SS".
    virtual std::string NowGeneralDate() = 0;
};

}  // namespace bermwise::platform
