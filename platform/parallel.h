// platform/parallel.h - independent parts of one piece of work (the parts of a large file, the
// result blocks of a project's steps) spread over a few of the system's threads, so that a file
// of a hundred megabytes is read at the speed of the disk and not of one core.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace bermwise::platform {

namespace detail {
inline std::atomic<bool>& ShortOfMemory() noexcept {
    static std::atomic<bool> shortOfMemory{false};
    return shortOfMemory;
}
}  // namespace detail

/// Called where work on several threads ran out of memory and is done again on one: every
/// later WorkerThreads of the process gives 1, so that the room helper threads take (their
/// stacks, the allocator's room per thread) stays with the work.
inline void WorkOnOneThreadFromNowOn() noexcept { detail::ShortOfMemory() = true; }

/// Threads for `parts` independent parts: one per part, at most eight and at most the
/// processors the machine has; 1 when it cannot tell, and once the process ran short of memory
/// (WorkOnOneThreadFromNowOn). Several calculations may read and write at once (a batch), so no
/// single one takes every processor.
[[nodiscard]] inline unsigned WorkerThreads(std::size_t parts) {
    constexpr unsigned kMostThreads = 8;
    if (parts <= 1 || detail::ShortOfMemory()) return 1;
    // Asked once: the system answers from a file, and a small project is read with three asks.
    static const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::min<std::size_t>({parts, processors, kMostThreads}));
}

/// Calls work(i, t) once for every i in [0, count), on up to `threads` threads, the calling
/// thread among them, in no particular order; t (below threads) names the thread, so that each
/// may keep room of its own. work must be safe to call for different i at once. When
/// a call throws, no further part is started, and the first exception is thrown here once
/// every thread has ended.
template <class Work>
void ForEachInParallel(std::size_t count, unsigned threads, Work&& work) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex failureMutex;
    auto run = [&](unsigned thread) {
        for (std::size_t i = next++; i < count && !failed; i = next++) {
            try {
                work(i, thread);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(failureMutex);
                if (!failure) failure = std::current_exception();
                failed = true;
            }
        }
    };
    {
        std::vector<std::jthread> helpers;
        const std::size_t used = std::min<std::size_t>(threads, count);
        const unsigned extra = used > 1 ? static_cast<unsigned>(used - 1) : 0;
        helpers.reserve(extra);
        for (unsigned t = 1; t <= extra; ++t) {
            try {
                helpers.emplace_back(run, t);
            } catch (const std::system_error&) {
                break;  // a system out of threads: the threads there are do the work
            }
        }
        run(0);
    }  // the helpers are joined here
    if (failure) std::rethrow_exception(failure);
}

}  // namespace bermwise::platform
