#include "compare/comparison.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <iostream>

#include "compare/same_picture.h"
#include "matching/open_folder.h"

namespace zintara {

namespace {

// Bytes a pair's judgement reads at most: both sides up to the end of the shorter copy, nothing
// when one side is empty.
uint64_t reading_cost(const EntryIdentity& a, const EntryIdentity& b) {
    if (a.type != S_IFREG || b.type != S_IFREG) return 0;
    return 2 * static_cast<uint64_t>(std::max<int64_t>(std::min(a.size, b.size), 0));
}

std::string folder_problem(const char* label, const OpenFolder& folder) {
    if (folder.fd() < 0) {
        return std::string("cannot open folder ") + label + ": " + std::strerror(folder.error());
    }
    return std::string("folder ") + label + " is no longer the folder that was searched";
}

}  // namespace

void Comparison::start(const std::vector<File>& files, ComparedFolders folders) {
    clear();
    folders_ = std::move(folders);
    pairs_.reserve(files.size());
    for (const File& file : files) {
        index_.emplace(file.name, pairs_.size());
        pairs_.push_back(Pair{file.name, file.entry_a, file.entry_b, State::Waiting, false, {}});
    }
    counts_.total = pairs_.size();
    rate_since_ = std::chrono::steady_clock::now();
}

void Comparison::clear() {
    batches_.clear();  // each task's end requests its job's stop
    pairs_.clear();
    index_.clear();
    reasons_.clear();
    in_view_.clear();
    counts_ = {};
    ++changes_;
    judged_again_for_.clear();
    next_in_order_ = 0;
    bytes_done_ = 0;
    rate_bytes_ = 0;
    rate_ = 0.0;
}

Comparison::Verdicts Comparison::judge(const ComparedFolders& folders,
                                       const std::vector<Listed>& pairs, const Gate& gate,
                                       std::stop_token stop, background::Progress& progress,
                                       uint64_t picture_memory_cap) {
    uint64_t total = 0;
    for (const Listed& pair : pairs) total += reading_cost(pair.entry_a, pair.entry_b);
    progress.total = total;
    Verdicts verdicts;
    const OpenFolder folder_a(folders.path_a);
    const OpenFolder folder_b(folders.path_b);
    std::string problem;
    if (!folder_a.is(folders.a)) problem = folder_problem("A", folder_a);
    if (problem.empty() && !folder_b.is(folders.b)) problem = folder_problem("B", folder_b);
    if (!problem.empty()) {
        for (const Listed& pair : pairs) {
            verdicts.emplace_back(pair.index, Judgement{Verdict::NotCompared, problem, {}, {}});
        }
        return verdicts;
    }
    // Each worker keeps its buffers from job to job.
    thread_local CompareBuffers buffers;
    CompareHooks hooks;
    hooks.stop = stop;
    hooks.bytes_read = &progress.done;
    // The preview the user waits for reads and decodes first: each chunk waits for it.
    if (gate) hooks.before_chunk = [&gate, &stop] { gate(stop); };
    for (const Listed& pair : pairs) {
        auto judgement = compare_pair(pair.name, ComparedSide{"A", folder_a, pair.entry_a},
                                      ComparedSide{"B", folder_b, pair.entry_b}, buffers, hooks);
        if (!judgement) break;  // stopped: nothing of this job is delivered
        verdicts.emplace_back(pair.index, std::move(*judgement));
    }
    // Once every pair of the job has its byte verdict, pictures whose bytes differ are decoded.
    for (size_t i = 0; i < verdicts.size(); ++i) {
        Judgement& judgement = verdicts[i].second;
        const std::string& name = pairs[i].name;
        if (judgement.verdict != Verdict::Different || !judged_as_picture(name)) continue;
        const PictureMatch match = compare_pictures(
            folders.path_a + "/" + name, judgement.a, folders.path_b + "/" + name, judgement.b,
            stop,
            [&gate, &stop] {
                if (gate) gate(stop);
            },
            picture_memory_cap);
        if (match == PictureMatch::Stopped) break;
        if (match == PictureMatch::Same) {
            judgement.verdict = Verdict::SamePicture;
            judgement.reason = kSamePictureReason;
        } else if (match == PictureMatch::TooLarge) {
            judgement.reason = kTooLargePictureReason;
        }
    }
    return verdicts;
}

std::vector<Comparison::Listed> Comparison::listed(const std::vector<size_t>& members) const {
    std::vector<Listed> out;
    out.reserve(members.size());
    for (const size_t index : members) {
        const Pair& pair = pairs_[index];
        out.push_back(Listed{index, pair.name, pair.entry_a, pair.entry_b});
    }
    return out;
}

void Comparison::take(const Batch& batch, std::optional<Verdicts> verdicts,
                      const std::optional<std::string>& failure) {
    if (verdicts) {
        for (auto& [index, judgement] : *verdicts) {
            Pair& pair = pairs_[index];
            if (pair.state != State::Reading) continue;  // removed meanwhile
            if (pair.again) continue;                    // back to waiting below
            if (judgement.verdict == Verdict::NotCompared) {
                const std::string line = pair.name + ": " + judgement.reason;
                std::cerr << "Not compared: " << line << '\n';
                reasons_.push_back(line);
            }
            set_state(pair, State::Judged, std::move(judgement));
        }
    }
    for (const size_t index : batch.members) {
        Pair& pair = pairs_[index];
        if (pair.state != State::Reading) continue;
        if (failure && !pair.again) {
            // The job itself failed (out of memory, say): say so rather than wait for ever.
            set_state(pair, State::Judged, Judgement{Verdict::NotCompared, *failure, {}, {}});
            reasons_.push_back(pair.name + ": " + *failure);
            continue;
        }
        pair.again = false;
        pair.state = State::Waiting;
        next_in_order_ = std::min(next_in_order_, index);
    }
}

bool Comparison::add_to_batch(size_t index, std::vector<size_t>& batch, uint64_t& bytes) {
    Pair& pair = pairs_[index];
    if (pair.state != State::Waiting) return true;  // nothing to add; look further
    const uint64_t cost = reading_cost(pair.entry_a, pair.entry_b);
    if (batch.size() >= limits_.batch_pairs) return false;
    if (!batch.empty() && bytes + cost > limits_.batch_bytes) return false;
    batch.push_back(index);
    bytes += cost;
    pair.state = State::Reading;
    return true;
}

std::vector<size_t> Comparison::next_batch(const std::vector<std::string>& in_view) {
    std::vector<size_t> batch;
    uint64_t bytes = 0;
    for (const std::string& name : in_view) {
        const auto found = index_.find(name);
        if (found != index_.end() && !add_to_batch(found->second, batch, bytes)) return batch;
    }
    while (next_in_order_ < pairs_.size() && pairs_[next_in_order_].state != State::Waiting) {
        ++next_in_order_;
    }
    for (size_t index = next_in_order_; index < pairs_.size(); ++index) {
        if (!add_to_batch(index, batch, bytes)) break;
    }
    return batch;
}

void Comparison::step(background::WorkRoom* room, const std::vector<std::string>& in_view) {
    for (Batch& batch : batches_) {
        if (!batch.task.finished()) continue;
        const std::optional<std::string> failure = batch.task.failure();
        bytes_done_ += batch.task.progress().done.load();
        take(batch, batch.task.take(), failure);
    }
    std::erase_if(batches_, [](const Batch& batch) { return !batch.task.valid(); });
    measure_rate();
    if (pairs_.empty()) return;

    if (room == nullptr) {
        std::vector<size_t> all;
        for (size_t index = 0; index < pairs_.size(); ++index) {
            if (pairs_[index].state == State::Waiting) {
                all.push_back(index);
                pairs_[index].state = State::Reading;
            }
        }
        background::Progress progress;
        Batch batch{all, {}};
        take(batch, judge(folders_, listed(all), {}, {}, progress, limits_.picture_memory_cap),
             std::nullopt);
        return;
    }
    while (batches_.size() < limits_.jobs_at_once) {
        std::vector<size_t> members = next_batch(in_view);
        if (members.empty()) break;
        auto task = room->run<Verdicts>(
            background::Priority::Normal,
            [folders = folders_, pairs = listed(members), gate = room->visible_work_gate(),
             cap = limits_.picture_memory_cap](std::stop_token stop,
                                               background::Progress& progress) {
                // Nobody waits on these reads: they take only what the machine leaves over.
                background::run_rest_of_job_when_idle();
                return judge(folders, pairs, gate, std::move(stop), progress, cap);
            });
        batches_.push_back(Batch{std::move(members), std::move(task)});
    }
}

void Comparison::measure_rate() {
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - rate_since_).count();
    if (seconds < 1.0) return;
    uint64_t read = bytes_done_;
    for (const Batch& batch : batches_) read += batch.task.progress().done.load();
    rate_ = batches_.empty() ? 0.0 : static_cast<double>(read - rate_bytes_) / seconds;
    rate_bytes_ = read;
    rate_since_ = now;
}

const Judgement* Comparison::verdict(const std::string& name) const {
    const auto found = index_.find(name);
    if (found == index_.end()) return nullptr;
    const Pair& pair = pairs_[found->second];
    return pair.state == State::Judged && pair.judgement ? &*pair.judgement : nullptr;
}

std::optional<double> Comparison::progress(const std::string& name) const {
    for (const Batch& batch : batches_) {
        if (batch.members.size() != 1 || pairs_[batch.members[0]].name != name) continue;
        const background::Progress& progress = batch.task.progress();
        const uint64_t total = progress.total.load();
        if (total == 0) return std::nullopt;
        return std::min(1.0,
                        static_cast<double>(progress.done.load()) / static_cast<double>(total));
    }
    return std::nullopt;
}

void Comparison::judge_again(const std::string& name) {
    const auto found = index_.find(name);
    if (found == index_.end()) return;
    Pair& pair = pairs_[found->second];
    if (pair.state == State::Reading) {
        pair.again = true;
    } else if (pair.state == State::Judged) {
        set_state(pair, State::Waiting);
        next_in_order_ = std::min(next_in_order_, found->second);
    }
}

void Comparison::removed(const std::string& name) {
    const auto found = index_.find(name);
    if (found == index_.end()) return;
    set_state(pairs_[found->second], State::Removed);
}

void Comparison::removed_sorted(const std::vector<std::string>& names) {
    // The table is in the order of the list it was started with, sorted by name.
    auto name = names.begin();
    for (Pair& pair : pairs_) {
        while (name != names.end() && *name < pair.name) ++name;
        if (name == names.end()) break;
        if (*name == pair.name) set_state(pair, State::Removed);
    }
}

void Comparison::seen(const std::string& name, const std::optional<FileState>& a,
                      const std::optional<FileState>& b) {
    const auto found = index_.find(name);
    if (found == index_.end()) return;
    Pair& pair = pairs_[found->second];
    if (pair.state != State::Judged || !pair.judgement) return;  // a verdict is on its way
    const Judgement& judgement = *pair.judgement;
    // Made for no state of the files: nothing a look could contradict.
    if (judgement.verdict == Verdict::NotCompared) return;
    const auto contradicts = [](const std::optional<FileState>& look, const FileState& made_for,
                                const std::optional<FileState>& acted_on) {
        return look && *look != made_for && look != acted_on;
    };
    const auto acted = judged_again_for_.find(found->second);
    const Looked acted_on = acted != judged_again_for_.end() ? acted->second : Looked{};
    if (!contradicts(a, judgement.a, acted_on.a) && !contradicts(b, judgement.b, acted_on.b)) {
        return;
    }
    judged_again_for_[found->second] = Looked{a, b};
    judge_again(name);
}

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

void Comparison::set_state(Pair& pair, State state, std::optional<Judgement> judgement) {
    if (pair.state == State::Judged && pair.judgement) --count_of(pair.judgement->verdict);
    if (pair.state != State::Removed && state == State::Removed) --counts_.total;
    pair.state = state;
    pair.judgement = std::move(judgement);
    ++changes_;
    if (pair.state == State::Judged && pair.judgement) ++count_of(pair.judgement->verdict);
}

ComparisonSummary Comparison::summary() const {
    ComparisonSummary summary = counts_;
    summary.bytes_per_second = rate_;
    return summary;
}

}  // namespace zintara
