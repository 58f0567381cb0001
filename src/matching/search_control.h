#pragma once
// How a search that runs off the window's thread is watched and stopped.

#include <atomic>
#include <cstdint>
#include <stop_token>

namespace zintara {

struct SearchControl {
    std::stop_token stop;                           // a stop request ends the search early
    std::atomic<uint64_t>* entries_read = nullptr;  // entries read from the folders so far

    // Counts entries in batches: the shared counter and the stop request are touched once per
    // kBatch entries, often enough to stop within a few milliseconds even on a slow disk's
    // cached entries, rarely enough to cost nothing.
    class Batch {
      public:
        explicit Batch(const SearchControl& control) : control_(control) {}
        ~Batch() { publish(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

        // One more entry; true when the search should stop now.
        bool step_and_stop() {
            if (++pending_ < kBatch) return false;
            publish();
            return control_.stop.stop_requested();
        }

      private:
        static constexpr uint32_t kBatch = 256;
        void publish() {
            if (control_.entries_read != nullptr && pending_ != 0) {
                control_.entries_read->fetch_add(pending_, std::memory_order_relaxed);
            }
            pending_ = 0;
        }
        const SearchControl& control_;
        uint32_t pending_ = 0;
    };
};

}  // namespace zintara
