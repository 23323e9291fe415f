// tests/support/temp_dir.cpp - temporary folders and byte files for tests.
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

namespace bermwise::test {

// Gives each test a folder of its own on the real disk and reads and writes files there byte for
// byte. The constructor draws random names until one can be created; the destructor removes the
// folder with its content and swallows errors, as it must not throw. The byte functions open files
// in binary mode, so line ends pass unchanged, and throw where a test could not go on.
TempDir::TempDir() {
    namespace fs = std::filesystem;
    std::random_device seed;
    std::mt19937_64 random(seed());
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = base / ("bermwise-test-" + std::to_string(random()));
        std::error_code error;
        // create_directory gives false without an error when the folder already exists, so a name
        // in use just leads to the next attempt and no folder is shared.
        if (fs::create_directory(candidate, error)) {
            path_ = candidate.string();
            return;
        }
    }
    throw std::runtime_error("no temporary folder could be created below " + base.string());
}

TempDir::~TempDir() {
    std::error_code ignored;  // a test that left a read-only folder must not fail the next one
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::File(std::string_view name) const {
    std::string file = path_;
    // The system's own separator: the host's paths split at "\\" only.
    file.push_back(static_cast<char>(std::filesystem::path::preferred_separator));
    file.append(name);
    return file;
}

std::vector<std::string> Listing(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the check, because buffered bytes may be written only now and a failure then
    // shows in the stream's state.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace bermwise::test
