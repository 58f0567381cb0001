/*
 * Hands pairs to background jobs and files their results in a table indexed by key. A pair goes
 * from Waiting to Reading when next_batch() picks it, then to Judged, or through Picture first
 * when its bytes differ and its name marks it as a picture. step() drives this: it takes finished
 * jobs, then measures the rate, then starts new jobs while the limit allows. The jobs work on
 * copies, so the table, queues and counts are touched only by the thread that calls step().
 * set_state() keeps the summary counts in line with the table; Waiting and Reading are also set
 * directly, as neither is counted.
 */
#include "compare/comparison.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <stdexcept>

#include "compare/same_picture.h"
#include "matching/open_folder.h"

namespace zintara {

namespace {

// Bytes a pair's judgement reads at most: both sides up to the end of the shorter copy, nothing
// when one side is empty.
uint64_t reading_cost(const EntryIdentity& a, const EntryIdentity& b) {
    if (a.type != S_IFREG || b.type != S_IFREG) return 0;
    // Sizes 1000 and 300 cost 600. A negative size becomes 0 before it is doubled; as an unsigned
    // number it would pass for an enormous cost.
    return 2 * static_cast<uint64_t>(std::max<int64_t>(std::min(a.size, b.size), 0));
}

// Called once the folder has failed its identity check, to tell the two causes apart: a negative
// descriptor means that it could not be opened, otherwise something was opened there but it is not
// the folder searched.
std::string folder_problem(const char* label, const OpenFolder& folder) {
    if (folder.fd() < 0) {
        return std::string("cannot open folder ") + label + ": " + std::strerror(folder.error());
    }
    return std::string("folder ") + label + " is no longer the folder that was searched";
}

}  // namespace

// pair_of() and set_state() use a key directly as an index into `pairs_`, so a list with a gap, a
// duplicate or another order would mix up records. Keys 0, 1, 2 pass; 0, 2, 3 is refused at place
// 1.
Comparison::Table::Table(const std::vector<File>& files) {
    for (size_t place = 0; place < files.size(); ++place) {
        if (files[place].key != place) {
            throw std::invalid_argument("a compared list's keys must be the pairs' places");
        }
    }
    pairs_.resize(files.size());
}

// The table is built before the other start() runs, so a list refused for its keys throws while
// the comparison under way is still untouched.
void Comparison::start(const std::vector<File>& files, ComparedFolders folders) {
    start(files, std::move(folders), Table(files));
}

void Comparison::start(const std::vector<File>& files, ComparedFolders folders, Table table) {
    // Checked before clear(), so a refusal leaves the earlier verdicts and jobs as they were. A
    // default-made table has no records and fits only an empty list.
    if (table.pairs_.size() != files.size()) {
        throw std::invalid_argument("a comparison's table must be made for its list");
    }
    clear();
    folders_ = std::move(folders);
    pairs_ = std::move(table.pairs_);
    counts_.total = pairs_.size();
    rate_since_ = std::chrono::steady_clock::now();
}

// Empties everything that belongs to one list, but `changes_` goes up instead of back to 0: a
// caller that remembers an earlier value must not meet it again for another list. `folders_` and
// `limits_` stay.
void Comparison::clear() {
    batches_.clear();  // each task's end requests its job's stop
    pictures_.clear();
    pictures_waiting_.clear();
    pictures_taken_ = 0;
    pairs_.clear();
    // Clearing a vector keeps its capacity, here a record for each pair of a possibly very long
    // list, so giving the memory back is asked for separately.
    pairs_.shrink_to_fit();
    reasons_.clear();
    reason_of_.clear();
    in_view_.clear();
    counts_ = {};
    ++changes_;
    judged_again_for_.clear();
    next_in_order_ = 0;
    bytes_done_ = 0;
    rate_bytes_ = 0;
    rate_ = 0.0;
}

// Uses nothing of the object, being static: a worker runs it on copies while the window's thread
// goes on changing the table. step() also calls it directly when there is no room, with an empty
// gate and a stop token that never fires.
Comparison::Verdicts Comparison::judge(const ComparedFolders& folders,
                                       const std::vector<Listed>& pairs, const Gate& gate,
                                       std::stop_token stop, background::Progress& progress) {
    // The total is set before any reading so that progress() has something to divide by. It comes
    // from the listed sizes, so it is an estimate of the work, not a count of it.
    uint64_t total = 0;
    for (const Listed& pair : pairs) total += reading_cost(pair.entry_a, pair.entry_b);
    progress.total = total;
    Verdicts verdicts;
    const OpenFolder folder_a(folders.path_a);
    const OpenFolder folder_b(folders.path_b);
    std::string problem;
    if (!folder_a.is(folders.a)) problem = folder_problem("A", folder_a);
    if (problem.empty() && !folder_b.is(folders.b)) problem = folder_problem("B", folder_b);
    // A folder that fails the check gives each pair a NotCompared verdict with the same reason.
    // These are ordinary results, so the pairs end up judged and do not go back to waiting.
    if (!problem.empty()) {
        for (const Listed& pair : pairs) {
            verdicts.emplace_back(pair.key, Finding{{Verdict::NotCompared, {}, {}}, problem});
        }
        return verdicts;
    }
    // The job's own buffers: once the list is judged, no worker holds any.
    CompareBuffers buffers;
    CompareHooks hooks;
    hooks.stop = stop;
    // The counter is shared while the job runs: reading adds to it on the worker, and
    // measure_rate() and progress() load it on the window's thread.
    hooks.bytes_read = &progress.done;
    // The preview the user waits for reads and decodes first: each chunk waits for it.
    if (gate) hooks.before_chunk = [&gate, &stop] { gate(stop); };
    for (const Listed& pair : pairs) {
        auto judgement = compare_pair(pair.name, ComparedSide{"A", folder_a, pair.entry_a},
                                      ComparedSide{"B", folder_b, pair.entry_b}, buffers, hooks);
        if (!judgement) break;  // stopped: nothing of this job is delivered
        verdicts.emplace_back(pair.key, std::move(*judgement));
    }
    return verdicts;
}

std::vector<Comparison::Listed> Comparison::listed(const std::vector<File>& files,
                                                   const std::vector<PairKey>& members) {
    std::vector<Listed> out;
    out.reserve(members.size());
    const File* last = nullptr;
    for (const PairKey key : members) {
        // Most members follow each other in the list: the next record is looked at before the
        // whole list is searched, which at a million pairs costs a frame thousands of lookups.
        const File* next = last != nullptr ? last + 1 : nullptr;
        // The end of the list is tested before `next` is read. For members 5, 6 and 9 of a full
        // list, 5 is searched for, 6 is found as the next record, and 9 is searched for again; had
        // 7 and 8 been removed, 9 would be the next record too.
        const bool follows =
            next != nullptr && next != files.data() + files.size() && next->key == key;
        // Members are taken from `files`, and nothing leaves it between that and this.
        if (const File* file = follows ? next : pair_with_key(files, key)) {
            out.push_back(Listed{key, file->name, file->entry_a, file->entry_b});
            last = file;
        }
    }
    return out;
}

// Lines gather in `reasons_` until clear(). If the pair is no longer in the list, the line begins
// with an empty name.
void Comparison::not_compared(const std::vector<File>& files, PairKey key,
                              const std::string& reason) {
    const File* file = pair_with_key(files, key);
    std::string line = file != nullptr ? file->name : std::string();
    line.append(": ").append(reason);
    std::cerr << "Not compared: " << line << '\n';
    reasons_.push_back(std::move(line));
}

// Works in two passes. The first files the verdicts that still count, which moves those pairs out
// of Reading; the second therefore meets only members left over: without a verdict, or marked to
// be judged again. They are settled with the job's failure or sent back to Waiting, so no member
// stays in Reading without a job.
void Comparison::take(const std::vector<File>& files, const Batch& batch,
                      std::optional<Verdicts> verdicts, const std::optional<std::string>& failure) {
    if (verdicts) {
        for (auto& [key, finding] : *verdicts) {
            Pair* pair = pair_of(key);
            if (pair == nullptr || pair->state != State::Reading) continue;  // removed meanwhile
            if (pair->again) continue;  // back to waiting below
            take_verdict(files, key, std::move(finding));
        }
    }
    for (const PairKey key : batch.members) {
        Pair* pair = pair_of(key);
        if (pair == nullptr || pair->state != State::Reading) continue;
        // A pair marked `again` goes back to waiting even when its job failed, since the failure
        // belongs to a reading that was already out of date.
        if (failure && !pair->again) {
            // The job itself failed (out of memory, say): say so rather than wait for ever.
            set_state(key, State::Judged, Finding{{Verdict::NotCompared, {}, {}}, *failure});
            not_compared(files, key, *failure);
            continue;
        }
        pair->again = false;
        pair->state = State::Waiting;
        // The walk in list order starts at `next_in_order_`, so it must be pulled back for a
        // returned pair. If it stands at 500 and pair 120 returns, it becomes 120; otherwise 120
        // would be found only when in view.
        next_in_order_ = std::min(next_in_order_, key);
    }
}

// Returns false only when the batch is full and the caller should stop. A pair that is not waiting
// is passed over with true, so that the walk goes on behind it.
bool Comparison::add_to_batch(const File& file, std::vector<PairKey>& batch, BatchFill& fill) {
    Pair* pair = pair_of(file.key);
    if (pair == nullptr || pair->state != State::Waiting) return true;  // nothing; look further
    const uint64_t cost = reading_cost(file.entry_a, file.entry_b);
    // With the default limits a batch takes 256 pairs that need reading, while pairs that cost
    // nothing may still join until it has 4096 members.
    if (cost > 0 && fill.pairs_to_read >= limits_.batch_pairs) return false;
    if (batch.size() >= std::max(limits_.batch_pairs, limits_.batch_pairs_read_nothing)) {
        return false;
    }
    // The first pair is taken whatever its size, or one above the limit would never be read. Two
    // copies of 1 GiB cost 2 GiB against the default 64 MiB: the pair enters an empty batch, and
    // nothing can join it afterwards, not even a pair of cost 0. Being alone, it is also one that
    // progress() can report on.
    if (!batch.empty() && fill.bytes + cost > limits_.batch_bytes) return false;
    batch.push_back(file.key);
    fill.bytes += cost;
    if (cost > 0) ++fill.pairs_to_read;
    // Marked at once, so the walk in list order does not add a pair again that was just taken from
    // the rows in view.
    pair->state = State::Reading;
    return true;
}

std::vector<PairKey> Comparison::next_batch(const std::vector<File>& files,
                                            const std::vector<PairKey>& in_view) {
    std::vector<PairKey> batch;
    BatchFill fill;
    // Rows in view may fill the batch by themselves; then the walk in order is left out and
    // `next_in_order_` stays where it is.
    for (const PairKey key : in_view) {
        const File* file = pair_with_key(files, key);
        if (file != nullptr && !add_to_batch(*file, batch, fill)) return batch;
    }
    // The list's keys rise along it: the walk in order starts where the last one stopped.
    auto file = std::lower_bound(files.begin(), files.end(), next_in_order_,
                                 [](const File& f, PairKey key) { return f.key < key; });
    while (file != files.end() &&
           (file->key >= pairs_.size() || pairs_[file->key].state != State::Waiting)) {
        ++file;
    }
    // Set to the first waiting pair found, before the batch takes it. The next walk steps over it
    // as Reading, so the mark may lag behind but does not pass a waiting pair. With none left it
    // is the table's size, and the search above then gives the list's end.
    next_in_order_ = file != files.end() ? file->key : static_cast<PairKey>(pairs_.size());
    // Stops at the first pair that does not fit and looks for no smaller one further on, which
    // keeps to the list's order.
    for (; file != files.end(); ++file) {
        if (!add_to_batch(*file, batch, fill)) break;
    }
    return batch;
}

void Comparison::step(background::WorkRoom* room, const std::vector<File>& files,
                      const std::vector<PairKey>& in_view) {
    for (Batch& batch : batches_) {
        if (!batch.task.finished()) continue;
        // Failure and byte count are read before take() empties the task. Adding the bytes to
        // `bytes_done_` here keeps them in the rate once the batch is erased below.
        const std::optional<std::string> failure = batch.task.failure();
        bytes_done_ += batch.task.progress().done.load();
        take(files, batch, batch.task.take(), failure);
    }
    std::erase_if(batches_, [](const Batch& batch) { return !batch.task.valid(); });
    for (PictureJob& job : pictures_) {
        if (!job.task.finished()) continue;
        // A job that failed (out of memory, say) leaves the byte verdict.
        const std::optional<PictureMatch> match = job.task.take();
        take_picture(job.key, match.value_or(PictureMatch::NotJudged));
    }
    std::erase_if(pictures_, [](const PictureJob& job) { return !job.task.valid(); });
    measure_rate();
    // After clear(), or with an empty list, there is nothing to start.
    if (pairs_.empty()) return;

    if (room == nullptr) {
        std::vector<PairKey> all;
        for (const File& file : files) {
            Pair* pair = pair_of(file.key);
            if (pair != nullptr && pair->state == State::Waiting) {
                all.push_back(file.key);
                // take() accepts verdicts only for pairs in Reading, so this path sets the state
                // too, although no job is running.
                pair->state = State::Reading;
            }
        }
        background::Progress progress;
        // One batch holds every waiting pair, whatever the limits say. Its task is left empty
        // because the verdicts are handed to take() directly.
        Batch batch{all, {}};
        take(files, batch, judge(folders_, listed(files, all), {}, {}, progress), std::nullopt);
        compare_pictures_now(files);
        return;
    }
    while (batches_.size() + pictures_.size() < limits_.jobs_at_once) {
        if (!start_job(*room, files, in_view)) break;
    }
}

bool Comparison::start_job(background::WorkRoom& room, const std::vector<File>& files,
                           const std::vector<PairKey>& in_view) {
    // A key must still be in `files` to count: next_batch() passes over one that is not, and
    // counting it would hold back the pictures in view for bytes that are never read.
    const bool bytes_in_view = std::any_of(in_view.begin(), in_view.end(), [&](PairKey key) {
        const Pair* pair = pair_of(key);
        return pair != nullptr && pair->state == State::Waiting &&
               pair_with_key(files, key) != nullptr;
    });
    // The bytes of the rows in view, then their pictures, then the bytes of the rest.
    if (!bytes_in_view) {
        for (const PairKey key : in_view) {
            const Pair* pair = pair_of(key);
            if (pair == nullptr || pair->state != State::Picture) continue;
            // A pair stays in Picture while its job runs, so the state alone cannot tell whether
            // one was started; without this test each free slot could decode the same pair again.
            const bool started =
                std::any_of(pictures_.begin(), pictures_.end(),
                            [key](const PictureJob& job) { return job.key == key; });
            if (started) continue;
            start_picture(room, files, key);
            return true;
        }
    }
    std::vector<PairKey> members = next_batch(files, in_view);
    if (!members.empty()) {
        start_batch(room, files, std::move(members));
        return true;
    }
    if (const std::optional<PairKey> key = next_picture()) {
        start_picture(room, files, *key);
        return true;
    }
    return false;
}

void Comparison::start_batch(background::WorkRoom& room, const std::vector<File>& files,
                             std::vector<PairKey> members) {
    // The names and identities are copied into the job while `members` is still whole; it is moved
    // into the batch only afterwards.
    auto task = room.run<Verdicts>(
        background::Priority::Normal,
        [folders = folders_, pairs = listed(files, members), gate = room.visible_work_gate()](
            std::stop_token stop, background::Progress& progress) {
            return judge(folders, pairs, gate, std::move(stop), progress);
        });
    batches_.push_back(Batch{std::move(members), std::move(task)});
}

// The key must have a record, which both ways of choosing it in start_job() have checked. The job
// gets the file states of the byte verdict along with the paths.
void Comparison::start_picture(background::WorkRoom& room, const std::vector<File>& files,
                               PairKey key) {
    const File* file = pair_with_key(files, key);
    Pair& pair = pairs_[key];
    if (file == nullptr) {
        // Left the list without a word: its byte verdict stands.
        set_state(key, State::Judged, Finding{pair.judgement, {}});
        return;
    }
    const Judgement& bytes = pair.judgement;
    auto task = room.run<PictureMatch>(
        background::Priority::Spare,
        [path_a = folders_.path_a + "/" + file->name, a = bytes.a,
         path_b = folders_.path_b + "/" + file->name, b = bytes.b, gate = room.visible_work_gate(),
         cap = limits_.picture_memory_cap](std::stop_token stop, background::Progress&) {
            // Each decode waits while the preview the user looks at decodes.
            return compare_pictures(
                path_a, a, path_b, b, stop, [&gate, &stop] { gate(stop); }, cap);
        });
    pictures_.push_back(PictureJob{key, std::move(task)});
}

// Keys are passed by moving `pictures_taken_` forward, which is cheaper than erasing from the
// front; the queue is emptied once all are passed. A key may be stale or queued twice, after being
// judged again or started from the view, so state and running jobs are checked here. A key
// returned will not come again from the same entry: the caller must start or settle it at once.
std::optional<PairKey> Comparison::next_picture() {
    while (pictures_taken_ < pictures_waiting_.size()) {
        const PairKey key = pictures_waiting_[pictures_taken_++];
        const Pair* pair = pair_of(key);
        if (pair == nullptr || pair->state != State::Picture) continue;  // done or gone since
        const bool started = std::any_of(pictures_.begin(), pictures_.end(),
                                         [key](const PictureJob& job) { return job.key == key; });
        if (!started) return key;
    }
    pictures_waiting_.clear();
    pictures_taken_ = 0;
    return std::nullopt;
}

void Comparison::take_verdict(const std::vector<File>& files, PairKey key, Finding finding) {
    // The reason is logged before set_state() moves it out of the finding.
    if (finding.verdict == Verdict::NotCompared) not_compared(files, key, finding.reason);
    if (finding.verdict == Verdict::Different) {
        const File* file = pair_with_key(files, key);
        if (file != nullptr && judged_as_picture(file->name)) {
            // The byte judgement is stored but not yet shown or counted: verdict() answers null
            // until take_picture() settles the pair, so nobody sees Different turn into
            // SamePicture.
            set_state(key, State::Picture, std::move(finding));
            pictures_waiting_.push_back(key);
            return;
        }
    }
    set_state(key, State::Judged, std::move(finding));
}

void Comparison::take_picture(PairKey key, PictureMatch match) {
    Pair* pair = pair_of(key);
    if (pair == nullptr || pair->state != State::Picture) return;  // gone or judged again
    // Starts from the byte judgement, so the file states it was made for are kept for seen(). Any
    // match other than Same leaves the verdict Different, and only TooLarge adds a reason.
    Finding finding{pair->judgement, {}};
    if (match == PictureMatch::Same) {
        finding.verdict = Verdict::SamePicture;
        finding.reason = kSamePictureReason;
    } else if (match == PictureMatch::TooLarge) {
        finding.reason = kTooLargePictureReason;
    }
    set_state(key, State::Judged, std::move(finding));
}

void Comparison::compare_pictures_now(const std::vector<File>& files) {
    // Ends because take_picture() moves each pair out of Picture, even one that has left the list.
    while (const std::optional<PairKey> key = next_picture()) {
        const File* file = pair_with_key(files, *key);
        const Judgement& bytes = pairs_[*key].judgement;
        take_picture(*key, file == nullptr
                               ? PictureMatch::NotJudged
                               : compare_pictures(folders_.path_a + "/" + file->name, bytes.a,
                                                  folders_.path_b + "/" + file->name, bytes.b, {},
                                                  {}, limits_.picture_memory_cap));
    }
}

// Dropping the job also drops its result. Left in place, it could be taken for the answer to a
// later comparison, once the pair had been judged again and was back in Picture.
void Comparison::forget_picture_job(PairKey key) {
    std::erase_if(pictures_, [key](const PictureJob& job) { return job.key == key; });
}

void Comparison::measure_rate() {
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - rate_since_).count();
    // Samples are at least a second apart, so calls on each frame in between change nothing. From
    // 100 MiB at the last sample to 300 MiB two seconds later gives 100 MiB per second; with no
    // batch left the rate is 0.
    if (seconds < 1.0) return;
    uint64_t read = bytes_done_;
    for (const Batch& batch : batches_) read += batch.task.progress().done.load();
    rate_ = batches_.empty() ? 0.0 : static_cast<double>(read - rate_bytes_) / seconds;
    rate_bytes_ = read;
    rate_since_ = now;
}

// The pointer leads into the table: a later set_state() for the pair overwrites what it shows, and
// start() or clear() ends its life.
const Judgement* Comparison::verdict(PairKey key) const {
    const Pair* pair = pair_of(key);
    return pair != nullptr && pair->state == State::Judged ? &pair->judgement : nullptr;
}

std::string_view Comparison::reason(PairKey key) const {
    if (verdict(key) == nullptr) return {};
    const auto it = reason_of_.find(key);
    return it != reason_of_.end() ? std::string_view(it->second) : std::string_view();
}

std::optional<double> Comparison::progress(PairKey key) const {
    for (const Batch& batch : batches_) {
        if (batch.members.size() != 1 || batch.members[0] != key) continue;
        const background::Progress& progress = batch.task.progress();
        const uint64_t total = progress.total.load();
        // Avoids a division by zero, as for a pair with an empty copy. The limit of 1 below covers
        // reading more than the listed sizes led to expect.
        if (total == 0) return std::nullopt;
        return std::min(1.0,
                        static_cast<double>(progress.done.load()) / static_cast<double>(total));
    }
    return std::nullopt;
}

void Comparison::judge_again(PairKey key) {
    Pair* pair = pair_of(key);
    if (pair == nullptr) return;
    // A pair being read cannot be taken out of its job, so it is only marked; take() then discards
    // the verdict and sets it waiting. Pairs already waiting, or removed, need nothing.
    if (pair->state == State::Reading) {
        pair->again = true;
    } else if (pair->state == State::Judged || pair->state == State::Picture) {
        forget_picture_job(key);
        set_state(key, State::Waiting);
        next_in_order_ = std::min(next_in_order_, key);
    }
}

// The record stays as Removed, so other keys keep their places. A batch that is reading the pair
// runs on for its other members, and take() ignores this one's verdict.
void Comparison::removed(PairKey key) {
    Pair* pair = pair_of(key);
    if (pair == nullptr) return;
    if (pair->state == State::Picture) forget_picture_job(key);
    set_state(key, State::Removed);
}

void Comparison::removed(const std::vector<PairKey>& keys) {
    for (const PairKey key : keys) removed(key);
}

void Comparison::seen(PairKey key, const std::optional<FileState>& a,
                      const std::optional<FileState>& b) {
    Pair* pair = pair_of(key);
    if (pair == nullptr || pair->state != State::Judged) return;  // a verdict is on its way
    const Judgement& judgement = pair->judgement;
    // Made for no state of the files: nothing a look could contradict.
    if (judgement.verdict == Verdict::NotCompared) return;
    // A side contradicts the verdict when it was looked at, differs from the state judged, and has
    // not already caused a new judgement. If the verdict was made for S1 and the look finds S2,
    // the pair is judged again; if the new verdict is for S1 once more, the same look S2 is left
    // alone, but a look S3 counts.
    const auto contradicts = [](const std::optional<FileState>& look, const FileState& made_for,
                                const std::optional<FileState>& acted_on) {
        return look && *look != made_for && look != acted_on;
    };
    const auto acted = judged_again_for_.find(key);
    const Looked acted_on = acted != judged_again_for_.end() ? acted->second : Looked{};
    if (!contradicts(a, judgement.a, acted_on.a) && !contradicts(b, judgement.b, acted_on.b)) {
        return;
    }
    judged_again_for_[key] = Looked{a, b};
    judge_again(key);
}

// Returns a reference so that set_state() can count a verdict out and in through the same mapping.
// Both cut-short verdicts share one count.
size_t& Comparison::count_of(Verdict verdict) {
    switch (verdict) {
        case Verdict::Identical:
            return counts_.identical;
        case Verdict::Different:
            return counts_.different;
        case Verdict::SameFile:
            return counts_.same_file;
        case Verdict::ACutShort:
        case Verdict::BCutShort:
            return counts_.cut_short;
        case Verdict::SamePicture:
            return counts_.same_picture;
        case Verdict::NotCompared:
        case Verdict::Comparing:
            break;
    }
    return counts_.not_compared;
}

void Comparison::set_state(PairKey key, State state, std::optional<Finding> finding) {
    Pair& pair = pairs_[key];
    // The old verdict is counted out before the judgement is overwritten, and the new one is
    // counted in at the end. Dropping a Different verdict to wait again lowers `different` by one
    // and leaves `total`, so the summary is running again.
    if (pair.state == State::Judged) --count_of(pair.judgement.verdict);
    // Testing the old state keeps a pair removed twice from lowering the total twice.
    if (pair.state != State::Removed && state == State::Removed) --counts_.total;
    pair.state = state;
    // Only the judgement part is stored in the record; the reason goes to its own map. Without a
    // finding the record returns to NotCompared with empty states.
    pair.judgement = finding ? static_cast<const Judgement&>(*finding) : Judgement{};
    // What is not judged keeps no reason.
    if (finding && !finding->reason.empty()) {
        reason_of_.insert_or_assign(key, std::move(finding->reason));
    } else {
        reason_of_.erase(key);
    }
    ++changes_;
    if (pair.state == State::Judged) ++count_of(pair.judgement.verdict);
}

ComparisonSummary Comparison::summary() const {
    ComparisonSummary summary = counts_;
    summary.bytes_per_second = rate_;
    return summary;
}

}  // namespace zintara
