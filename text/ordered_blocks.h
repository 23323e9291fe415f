// text/ordered_blocks.h - blocks of text formed by a few threads at once and handed on in the
// order they were submitted: large files (the result CSV, the project's result section) are made
// of independent blocks whose formatting costs far more than writing them.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/parallel.h"

namespace bermwise::text {

/// Threads that one writer of ordered blocks may use besides its own: the system's bound of
/// platform::WorkerThreads less the submitting thread (so at most 7), 0 on a single processor
/// (the blocks are then formed on the submitting thread). Each writer owns its threads, so
/// several calculations at once (a batch) never wait on each other's blocks.
[[nodiscard]] inline unsigned OrderedBlockThreads() {
    return platform::WorkerThreads(std::numeric_limits<std::size_t>::max()) - 1;
}

/// A ring of slots, each holding one block's input (Input, reused from block to block, so a
/// steady stream of blocks allocates nothing once the slots have grown) and its text. The
/// producer fills Next(), hands it over with Submit(), and gets the next free slot; worker
/// threads form the texts with format(input, buffer), which writes the block at the start of
/// the slot's buffer (kept from block to block, so it may size it once and never clear it) and
/// returns its length; whichever worker finds the oldest block formed passes it to
/// deliver(text), one block at a time and strictly in submission order. format and deliver run
/// on the workers (on the producer's thread when there are none, also when the system has no
/// thread to give); deliver is never called by two threads at once. An exception from either
/// stops every later delivery and is rethrown by Finish().
template <class Input>
class OrderedBlocks {
public:
    using Format = std::function<std::size_t(const Input& input, std::string& buffer)>;
    using Deliver = std::function<void(std::string_view text)>;

    OrderedBlocks(unsigned workers, Format format, Deliver deliver)
        : format_(std::move(format)),
          deliver_(std::move(deliver)),
          slots_(workers == 0 ? 1 : 2 * static_cast<std::size_t>(workers) + 2) {
        threads_.reserve(workers);
        for (unsigned w = 0; w < workers; ++w) {
            try {
                threads_.emplace_back([this] { Work(); });
            } catch (const std::system_error&) {
                break;  // a system out of threads: the threads there are do the work
            }
        }
    }

    OrderedBlocks(const OrderedBlocks&) = delete;
    OrderedBlocks& operator=(const OrderedBlocks&) = delete;

    ~OrderedBlocks() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        work_.notify_all();
        for (std::thread& t : threads_) t.join();
    }

    /// The input of the next block, free to be filled (waits while every slot is in use).
    [[nodiscard]] Input& Next() {
        Slot& slot = SlotOf(submitted_);
        if (threads_.empty()) return slot.input;
        std::unique_lock<std::mutex> lock(mutex_);
        freed_.wait(lock, [&] { return slot.state == State::Free || fault_; });
        // After a fault a worker may still read the slot; what is filled now is never used.
        return fault_ ? discarded_ : slot.input;
    }

    /// Hands the block filled through Next() over to be formed and delivered. Does nothing
    /// after a fault (Finish() reports it).
    void Submit() {
        Slot& slot = SlotOf(submitted_);
        if (threads_.empty()) {
            if (fault_) return;
            try {
                slot.length = format_(slot.input, slot.text);
                deliver_(std::string_view(slot.text.data(), slot.length));
            } catch (...) {
                fault_ = std::current_exception();
                return;
            }
            ++submitted_;
            ++delivered_;
            return;
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (fault_ || slot.state != State::Free) return;
            slot.state = State::Filled;
            ++submitted_;
        }
        work_.notify_one();
    }

    /// Waits until every submitted block has been delivered; rethrows the first exception of a
    /// format or deliver call. Blocks may be submitted again afterwards.
    void Finish() {
        std::unique_lock<std::mutex> lock(mutex_);
        // After a fault, the blocks formed or written at that moment are waited for, so that
        // no worker touches the caller's data once this returns.
        freed_.wait(lock, [&] { return delivered_ == submitted_ || (fault_ && busy_ == 0); });
        if (fault_) {
            std::exception_ptr fault = fault_;
            lock.unlock();
            std::rethrow_exception(fault);
        }
    }

private:
    enum class State { Free, Filled, Forming, Formed };
    struct Slot {
        Input input{};
        std::string text;
        std::size_t length = 0;
        State state = State::Free;
    };

    Slot& SlotOf(std::size_t block) { return slots_[block % slots_.size()]; }

    void Work() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            work_.wait(lock, [&] { return stopping_ || (!fault_ && formedUpTo_ < submitted_); });
            if (stopping_) return;
            Slot& slot = SlotOf(formedUpTo_++);
            slot.state = State::Forming;
            ++busy_;
            lock.unlock();
            std::exception_ptr fault;
            try {
                slot.length = format_(slot.input, slot.text);
            } catch (...) {
                fault = std::current_exception();
            }
            lock.lock();
            if (fault) {
                if (!fault_) fault_ = fault;
            } else {
                slot.state = State::Formed;
                DeliverInOrder(lock);
            }
            --busy_;
            // A block formed frees no slot and ends no wait (DeliverInOrder tells of those): only
            // after a fault is a Finish waiting for the last busy worker. Waking the submitting
            // thread for every block would cost it a futex round trip each time.
            if (fault_) freed_.notify_all();
        }
    }

    // Called with the lock held; the one delivering thread gives the lock up while it writes.
    void DeliverInOrder(std::unique_lock<std::mutex>& lock) {
        if (delivering_) return;  // that thread will find this block too
        delivering_ = true;
        while (!fault_ && delivered_ < submitted_ && SlotOf(delivered_).state == State::Formed) {
            Slot& slot = SlotOf(delivered_);
            lock.unlock();
            try {
                deliver_(std::string_view(slot.text.data(), slot.length));
            } catch (...) {
                lock.lock();
                if (!fault_) fault_ = std::current_exception();
                break;
            }
            lock.lock();
            slot.state = State::Free;
            ++delivered_;
            freed_.notify_all();
        }
        delivering_ = false;
    }

    Format format_;
    Deliver deliver_;
    std::vector<Slot> slots_;
    std::vector<std::thread> threads_;
    Input discarded_{};
    std::mutex mutex_;
    std::condition_variable work_;   // a block to form, or the end
    std::condition_variable freed_;  // a slot free again, every block delivered, or a fault
    std::size_t submitted_ = 0;      // blocks handed over so far
    std::size_t formedUpTo_ = 0;     // blocks taken by a worker so far
    std::size_t delivered_ = 0;      // blocks passed to deliver so far
    unsigned busy_ = 0;              // workers forming or delivering a block
    bool delivering_ = false;
    bool stopping_ = false;
    std::exception_ptr fault_;
};

}  // namespace bermwise::text
