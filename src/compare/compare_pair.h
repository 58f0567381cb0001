#pragma once
// Judges whether the two copies of a pair hold the same bytes: both read side by side and
// compared byte for byte, stopping at the first difference. No hashing and no sampling, so
// "identical" is never a guess.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "compare/verdict.h"
#include "matching/entry_identity.h"
#include "matching/file_state.h"
#include "matching/open_folder.h"

namespace zintara {

// One side of a listed pair: its folder, opened once for a whole run of comparisons (and
// checked to be the searched folder by the caller), and the entry the search listed there.
struct ComparedSide {
    const char* label;  // "A" or "B", for reasons
    const OpenFolder& folder;
    const EntryIdentity& entry;
};

// A verdict and the two file states it was made for: once either file is seen in another
// state, the verdict no longer holds.
struct Judgement {
    Verdict verdict = Verdict::NotCompared;
    FileState a;
    FileState b;
};

// A judgement with its reason in words: why the pair was not compared, how much of the other a
// cut-short copy holds, why two pictures count as one; empty for most pairs. A list keeps the
// judgements of all its pairs but the reasons of those few only.
struct Finding : Judgement {
    std::string reason;
};

// Two read buffers, reused from pair to pair by one worker. Left uninitialised: only what reads
// fill takes memory, so a worker that judged only empty files holds next to nothing.
class CompareBuffers {
  public:
    static constexpr size_t kDefaultChunk = size_t{1} << 20;
    explicit CompareBuffers(size_t chunk_bytes = kDefaultChunk)
        : chunk_(chunk_bytes),
          a_(std::make_unique_for_overwrite<unsigned char[]>(chunk_bytes)),
          b_(std::make_unique_for_overwrite<unsigned char[]>(chunk_bytes)) {}
    size_t chunk() const { return chunk_; }
    unsigned char* a() { return a_.get(); }
    unsigned char* b() { return b_.get(); }

  private:
    size_t chunk_;
    std::unique_ptr<unsigned char[]> a_;
    std::unique_ptr<unsigned char[]> b_;
};

struct CompareHooks {
    std::stop_token stop;                         // checked before every chunk
    std::atomic<uint64_t>* bytes_read = nullptr;  // both sides' bytes, added as they are read
    std::function<void()> before_chunk;           // e.g. waits while the preview decodes
};

// How often a pair may be seen changing while read before it is given up.
inline constexpr int kCompareAttempts = 3;

// Files at least this large are not left in the page cache by the comparison unless they were
// cached before it started.
inline constexpr int64_t kUncachedDropBytes = int64_t{32} << 20;

// Opens both entries relative to their folders (links never followed; only regular files are
// opened, and only while they are the entries listed) and judges them. Returns nothing when
// `hooks.stop` was requested before a verdict was reached.
std::optional<Finding> compare_pair(const std::string& name, const ComparedSide& a,
                                    const ComparedSide& b, CompareBuffers& buffers,
                                    const CompareHooks& hooks = {});

}  // namespace zintara
