// shell/batch_jobs.cpp - the entries of a batch on several threads: which entries must wait for
// one another, the workers, and the entries' messages shown in entry order.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/services.h"
#include "shell/batch.h"
#include "shell/project_files.h"

namespace bermwise::shell {
namespace {

struct Message {
    std::string title;
    std::string text;
    platform::MessageIcon icon;
};

// Message boxes of the entries that run on worker threads, kept per entry instead of shown, so
// that the batch's own thread shows them in entry order, as a run one after the other would.
class DeferredDialogs final : public platform::Dialogs {
public:
    explicit DeferredDialogs(platform::Dialogs& shown) noexcept : shown_(shown) {}

    void ShowMessage(const std::string& title, const std::string& text,
                     platform::MessageIcon icon) override {
        const std::lock_guard<std::mutex> lock(mutex_);
        const auto collecting = collecting_.find(std::this_thread::get_id());
        if (collecting == collecting_.end()) {
            shown_.ShowMessage(title, text, icon);  // not an entry's: shown at once
            return;
        }
        collecting->second->push_back({title, text, icon});
    }

    /// The calling thread's messages go to into until Collect(nullptr).
    void Collect(std::vector<Message>* into) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (into != nullptr) {
            collecting_[std::this_thread::get_id()] = into;
        } else {
            collecting_.erase(std::this_thread::get_id());
        }
    }

private:
    platform::Dialogs& shown_;
    std::mutex mutex_;
    std::map<std::thread::id, std::vector<Message>*> collecting_;
};

// Entries that touch one file run one after the other in entry order: the same project file,
// the same result file, or one entry's project being another's result file. Returns the chains
// of entry numbers, each in entry order, the chains in the order of their first entries.
std::vector<std::vector<std::int16_t>> EntryChains(const project::Table<EntrySetting>& entries,
                                                   std::int16_t count) {
    const auto n = static_cast<std::size_t>(count);
    std::vector<std::size_t> parent(n);
    std::iota(parent.begin(), parent.end(), std::size_t{0});
    auto root = [&](std::size_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    platform::FileSystem& files = platform::Files();
    std::map<std::string, std::size_t> firstEntryOf;
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& project = entries(static_cast<int>(i) + 1).projectFile;
        for (const std::string& file :
             {files.ResolvedPath(project), files.ResolvedPath(ResultFileOf(project))}) {
            const auto [first, isNew] = firstEntryOf.emplace(file, i);
            if (isNew) continue;
            const std::size_t a = root(first->second);
            const std::size_t b = root(i);
            parent[std::max(a, b)] = std::min(a, b);
        }
    }
    std::vector<std::vector<std::int16_t>> chains;
    std::map<std::size_t, std::size_t> chainOf;
    for (std::size_t i = 0; i < n; ++i) {
        const auto [chain, isNew] = chainOf.emplace(root(i), chains.size());
        if (isNew) chains.emplace_back();
        chains[chain->second].push_back(static_cast<std::int16_t>(i + 1));
    }
    return chains;
}

unsigned ThreadsFor(std::int16_t jobs) {
    if (jobs > 0) return static_cast<unsigned>(jobs);
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware > 0 ? hardware : 1;
}

}  // namespace

std::vector<EntryOutcome> RunEntries(const RunSettings& settings, std::int16_t count,
                                     Calculation& calculation) {
    std::vector<EntryOutcome> runs(static_cast<std::size_t>(count > 0 ? count : 0));
    const unsigned threads = ThreadsFor(settings.jobs);
    std::unique_ptr<Calculation> probe =
        threads > 1 && count > 1 ? calculation.NewCalculation() : nullptr;
    if (probe == nullptr) {
        for (std::int16_t e = 1; e <= count; ++e) {
            project::ProjectData project;
            runs[static_cast<std::size_t>(e - 1)] =
                RunEntry(settings.entries(e), settings.seek, calculation, project);
        }
        return runs;
    }

    const std::vector<std::vector<std::int16_t>> chains = EntryChains(settings.entries, count);
    std::vector<std::vector<Message>> messages(runs.size());
    std::vector<std::exception_ptr> faults(runs.size());
    std::vector<bool> done(runs.size(), false);
    std::mutex doneMutex;
    std::condition_variable entryDone;
    std::atomic<std::size_t> nextChain{0};
    // A fault that escapes an entry ends the batch after that entry, as one after the other it
    // would: every entry before it still runs, none after it starts.
    std::atomic<int> firstFault{std::numeric_limits<int>::max()};
    auto afterFault = [&](int e) { return e > firstFault.load(); };

    platform::Dialogs& shown = platform::Ui();
    DeferredDialogs deferred(shown);
    platform::Services withDeferred;
    withDeferred.dialogs = &deferred;
    const platform::ScopedServices installed(withDeferred);

    auto work = [&](std::unique_ptr<Calculation> own) {
        // The chains come in the order of their first entries, each chain in entry order.
        for (std::size_t c = nextChain++; c < chains.size(); c = nextChain++) {
            if (afterFault(chains[c].front())) return;  // and so are all chains after it
            for (const std::int16_t e : chains[c]) {
                if (afterFault(e)) break;
                const auto i = static_cast<std::size_t>(e - 1);
                deferred.Collect(&messages[i]);
                try {
                    project::ProjectData project;
                    runs[i] = RunEntry(settings.entries(e), settings.seek, *own, project);
                } catch (...) {
                    faults[i] = std::current_exception();
                    int earlier = firstFault.load();
                    while (e < earlier && !firstFault.compare_exchange_weak(earlier, e)) {
                    }
                }
                deferred.Collect(nullptr);
                {
                    const std::lock_guard<std::mutex> lock(doneMutex);
                    done[i] = true;
                }
                entryDone.notify_all();
            }
        }
    };
    {
        std::vector<std::jthread> workers;
        const std::size_t workerCount = std::min<std::size_t>(threads, chains.size());
        workers.emplace_back(work, std::move(probe));
        while (workers.size() < workerCount) {
            std::unique_ptr<Calculation> own = calculation.NewCalculation();
            if (own == nullptr) break;
            workers.emplace_back(work, std::move(own));
        }

        // The messages of each entry once those of the entries before it have been shown.
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const int e = static_cast<int>(i) + 1;
            std::unique_lock<std::mutex> lock(doneMutex);
            entryDone.wait(lock, [&] { return done[i] || afterFault(e); });
            if (afterFault(e)) break;
            lock.unlock();
            for (const Message& m : messages[i]) shown.ShowMessage(m.title, m.text, m.icon);
        }
    }  // joins the workers
    if (firstFault.load() != std::numeric_limits<int>::max())
        std::rethrow_exception(faults[static_cast<std::size_t>(firstFault.load() - 1)]);
    return runs;
}

}  // namespace bermwise::shell
