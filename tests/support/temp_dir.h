// tests/support/temp_dir.h - a fresh folder for one test, and raw byte access to its files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bermwise::test {

/// A new, empty folder below the system's temporary folder, removed with everything in it
/// when the object is destroyed. Throws std::runtime_error when no folder can be made.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    /// The folder, without a trailing separator.
    [[nodiscard]] const std::string& path() const noexcept { return path_; }
    /// path() + the system's separator ("/", on Windows "\\") + name.
    [[nodiscard]] std::string File(std::string_view name) const;

private:
    std::string path_;
};

/// The names of the files and folders in dir, sorted: a replacement must leave no temporary.
[[nodiscard]] std::vector<std::string> Listing(const TempDir& dir);

/// Writes bytes as the whole file (created or truncated); throws std::runtime_error on failure.
void WriteBytes(const std::string& path, std::string_view bytes);
/// The whole file's bytes; throws std::runtime_error when it cannot be read.
std::string ReadBytes(const std::string& path);

}  // namespace bermwise::test
