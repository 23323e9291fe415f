// bench/bench_scratch.h - a scratch folder for the benchmarks that run the add-in on real files:
// the POSIX platform installed, with the folder as the program's own, where a batch writes its
// log. The folder goes with everything in it when the object is destroyed.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <utility>

#include "platform/platform.h"
#include "platform/posix/posix_platform.h"

namespace bermwise::bench {

class ScratchProcess final : public platform::Process {
public:
    explicit ScratchProcess(std::string folder) : folder_(std::move(folder)) {}
    std::string CommandLine() override { return {}; }
    std::string ProgramFolder() override { return folder_; }
    char FolderSeparator() override { return '/'; }

private:
    std::string folder_;
};

struct BenchScratch {
    std::filesystem::path folder;
    platform::posix::PosixPlatform posix{0, nullptr};
    ScratchProcess process;
    platform::ScopedServices installed;

    /// A new folder below $TMPDIR named prefix and a random number.
    explicit BenchScratch(const std::string& prefix)
        : folder(NewFolder(prefix)),
          process(folder.string()),
          installed(WithProcess(posix.services(), &process)) {}
    ~BenchScratch() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    BenchScratch(const BenchScratch&) = delete;
    BenchScratch& operator=(const BenchScratch&) = delete;

private:
    static std::filesystem::path NewFolder(const std::string& prefix) {
        std::random_device seed;
        auto path = std::filesystem::temp_directory_path() /
                    (prefix + std::to_string(seed()) + std::to_string(seed()));
        std::filesystem::create_directories(path);
        return path;
    }
    static platform::Services WithProcess(platform::Services set, platform::Process* process) {
        set.process = process;
        return set;
    }
};

}  // namespace bermwise::bench
