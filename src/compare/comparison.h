#pragma once
// The verdicts of one list of pairs, judged in the background a batch at a time: the rows in
// view first, then the rest in list order. Pictures whose bytes differ are then decoded and
// compared, one pair a job, below every other job of the room; those in view first. Lives on the
// window's thread; only the jobs run on the work room's workers.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "background/work_room.h"
#include "compare/compare_pair.h"
#include "compare/same_picture.h"
#include "matching/entry_identity.h"
#include "matching/file.h"

namespace zintara {

// The folders a list was found in, as the search saw them.
struct ComparedFolders {
    std::string path_a;
    std::string path_b;
    FolderIdentity a;
    FolderIdentity b;
};

struct ComparisonSummary {
    size_t total = 0;  // pairs in the list
    size_t identical = 0;
    size_t different = 0;
    size_t same_file = 0;
    size_t not_compared = 0;
    size_t cut_short = 0;  // either side
    size_t same_picture = 0;
    double bytes_per_second = 0.0;  // both sides' reading while running; 0 when not known
    size_t judged() const {
        return identical + different + same_file + not_compared + cut_short + same_picture;
    }
    bool running() const { return judged() < total; }
};

struct ComparisonLimits {
    // Pairs whose sides hold together at most this much are judged in one job; fewer jobs
    // mean fewer frames, smaller ones let the rows in view go first sooner.
    uint64_t batch_bytes = uint64_t{64} << 20;
    size_t batch_pairs = 256;
    // Jobs at once, byte reading and picture decoding together: the room keeps a worker free
    // for the preview.
    size_t jobs_at_once = 2;
    // The most a side's decoded pixels may take when pictures whose bytes differ are compared.
    uint64_t picture_memory_cap = uint64_t{512} << 20;
    // Pairs with an empty copy read nothing, and count only against this larger limit: a long
    // list of empty files is judged in far fewer jobs, each a frame the window draws.
    size_t batch_pairs_read_nothing = 4096;
};

// Each pair is known by its key (File::key), its place in the list the comparison was started
// with: the table holds a small record per place and no names, and a removal from the list
// moves no other pair's record.
class Comparison {
  public:
    explicit Comparison(ComparisonLimits limits = {}) : limits_(limits) {}
    Comparison(const Comparison&) = delete;
    Comparison& operator=(const Comparison&) = delete;
    Comparison(Comparison&&) noexcept = default;
    Comparison& operator=(Comparison&&) noexcept = default;

    class Table;
    // Judges `files` anew: earlier verdicts are forgotten and their jobs stopped. Each pair's key
    // must be its place in `files` (as a search numbers them); anything else is refused.
    void start(const std::vector<File>& files, ComparedFolders folders);
    // The same with a table made for `files` beforehand, off the window's thread.
    void start(const std::vector<File>& files, ComparedFolders folders, Table table);
    // Stops every job and forgets the list (a new search starts, or the folders changed).
    void clear();

    // Once per frame on the window's thread, after the room collected: takes the verdicts of
    // finished jobs and hands the room more work, the pairs keyed in `in_view` first. `files` is
    // the list it was started with less the pairs removed since; jobs get copies of the names
    // and identities they read. Without a room every waiting pair is judged here and now (tests).
    void step(background::WorkRoom* room, const std::vector<File>& files,
              const std::vector<PairKey>& in_view);
    // The same, with the rows the list last reported in view.
    void step(background::WorkRoom* room, const std::vector<File>& files) {
        step(room, files, in_view_);
    }
    // The keys of the list's rows in view this frame; the next step judges them first.
    void set_in_view(std::vector<PairKey> keys) { in_view_ = std::move(keys); }
    // Jobs are reading or decoding: what the window shows of them moves by itself.
    bool reading() const { return !batches_.empty() || !pictures_.empty(); }

    // A listed pair's verdict; null while it waits, is read, or its pictures are compared.
    const Judgement* verdict(PairKey key) const;
    // The judged pair's reason in words, or empty (see `Finding`).
    std::string_view reason(PairKey key) const;
    // How far the reading of a pair has come (0..1), when it is read alone in its job.
    std::optional<double> progress(PairKey key) const;
    // The pair's files were seen in another state than its verdict was made for: judge again.
    void judge_again(PairKey key);
    // The pair's files were looked at (by the preview) and found in these states; none for a
    // side not looked at. A verdict made for other states no longer holds: it is dropped and
    // the pair judged again. A verdict that came after the same look is left alone, so a
    // look that can never agree with the comparison's (a link followed) cannot loop.
    void seen(PairKey key, const std::optional<FileState>& a, const std::optional<FileState>& b);
    // The pair left the list.
    void removed(PairKey key);
    // These pairs left the list.
    void removed(const std::vector<PairKey>& keys);

    // Kept as verdicts come and go: costs nothing however long the list.
    ComparisonSummary summary() const;
    // Goes up whenever a verdict is given or dropped, a pair leaves or a list starts: what was
    // worked out from the verdicts still holds while it stays the same.
    uint64_t changes() const { return changes_; }
    // "{name}: {reason}" for each pair not compared, in the order found.
    const std::vector<std::string>& reasons() const { return reasons_; }
    bool active() const { return !pairs_.empty(); }

  private:
    // Picture: the bytes differ (the judgement says so), the pictures are still to compare.
    enum class State : uint8_t { Waiting, Reading, Picture, Judged, Removed };
    // One per key. The judgement means something only while judged or picture; its reason, if
    // any, is kept in `reason_of_`.
    struct Pair {
        Judgement judgement;
        State state = State::Waiting;
        bool again = false;  // seen changed while being read: judge once more
    };
    // The states a look (the preview's) had a pair judged again for.
    struct Looked {
        std::optional<FileState> a;
        std::optional<FileState> b;
    };
    // A pair as a job gets it: copies, so the job holds nothing of the window's.
    struct Listed {
        PairKey key;
        std::string name;
        EntryIdentity entry_a;
        EntryIdentity entry_b;
    };
    using Verdicts = std::vector<std::pair<PairKey, Finding>>;
    struct Batch {
        std::vector<PairKey> members;
        background::Task<Verdicts> task;
    };
    struct PictureJob {
        PairKey key;
        background::Task<PictureMatch> task;
    };

    using Gate = std::function<void(std::stop_token)>;
    static Verdicts judge(const ComparedFolders& folders, const std::vector<Listed>& pairs,
                          const Gate& gate, std::stop_token stop, background::Progress& progress);
    void take(const std::vector<File>& files, const Batch& batch, std::optional<Verdicts> verdicts,
              const std::optional<std::string>& failure);
    std::vector<PairKey> next_batch(const std::vector<File>& files,
                                    const std::vector<PairKey>& in_view);
    // What a batch holds so far besides its members.
    struct BatchFill {
        uint64_t bytes = 0;
        size_t pairs_to_read = 0;
    };
    bool add_to_batch(const File& file, std::vector<PairKey>& batch, BatchFill& fill);
    // The byte verdicts of the pairs waiting in `in_view`, or of the next ones in list order;
    // failing those, the pictures of a pair in view, then of any pair. Nothing when all is done.
    bool start_job(background::WorkRoom& room, const std::vector<File>& files,
                   const std::vector<PairKey>& in_view);
    void start_batch(background::WorkRoom& room, const std::vector<File>& files,
                     std::vector<PairKey> members);
    void start_picture(background::WorkRoom& room, const std::vector<File>& files, PairKey key);
    // The next pair whose pictures wait for a job, in the order the byte verdicts came.
    std::optional<PairKey> next_picture();
    // The byte verdict `judgement` of a pair whose bytes differ: its pictures are compared next,
    // when its name says it is one.
    void take_verdict(const std::vector<File>& files, PairKey key, Finding finding);
    void take_picture(PairKey key, PictureMatch match);
    // Every waiting picture compared here and now (tests, no room).
    void compare_pictures_now(const std::vector<File>& files);
    void forget_picture_job(PairKey key);
    static std::vector<Listed> listed(const std::vector<File>& files,
                                      const std::vector<PairKey>& members);
    void not_compared(const std::vector<File>& files, PairKey key, const std::string& reason);
    void measure_rate();
    Pair* pair_of(PairKey key) { return key < pairs_.size() ? &pairs_[key] : nullptr; }
    const Pair* pair_of(PairKey key) const { return key < pairs_.size() ? &pairs_[key] : nullptr; }
    // Moves a pair to `state`, with `finding` when judged, keeping the summary's counts.
    void set_state(PairKey key, State state, std::optional<Finding> finding = std::nullopt);
    size_t& count_of(Verdict verdict);

    ComparisonLimits limits_;
    ComparedFolders folders_;
    std::vector<Pair> pairs_;    // by key
    PairKey next_in_order_ = 0;  // pairs before it are no longer waiting, unless judged again
    std::vector<Batch> batches_;
    std::vector<PictureJob> pictures_;
    // Keys whose pictures wait for their job, in the order their byte verdicts came; the first
    // `pictures_taken_` are done (or no longer waiting).
    std::vector<PairKey> pictures_waiting_;
    size_t pictures_taken_ = 0;
    std::vector<std::string> reasons_;
    std::unordered_map<PairKey, std::string> reason_of_;  // the few pairs judged with a reason
    std::vector<PairKey> in_view_;
    ComparisonSummary counts_;  // without the rate
    uint64_t changes_ = 0;
    // By key; few pairs are ever looked at, so they are kept apart from `pairs_`.
    std::unordered_map<PairKey, Looked> judged_again_for_;
    // Bytes read by finished jobs, and the reading rate over the last second or so.
    uint64_t bytes_done_ = 0;
    uint64_t rate_bytes_ = 0;
    std::chrono::steady_clock::time_point rate_since_{};
    double rate_ = 0.0;
};

// A list's table of verdicts, a record for each pair, made where it costs the window nothing (in
// the search's job): at a million pairs, making it held the window up for a quarter of a second.
class Comparison::Table {
  public:
    Table() = default;
    // Refuses a list whose keys are not its pairs' places.
    explicit Table(const std::vector<File>& files);

  private:
    friend class Comparison;
    std::vector<Pair> pairs_;
};

}  // namespace zintara
