#include "preview/preview_work.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "preview/load_image.h"
#include "preview/preview_cache.h"

namespace zintara {

namespace {

using background::Priority;
using background::Progress;

// How long the pointer rests on a name before the rows around it are prepared: moving across
// the list prepares nothing on the way.
constexpr auto kRest = std::chrono::milliseconds(300);
// A decode this far along when no row wants it any more is finished and kept.
constexpr uint64_t kNearlyDonePercent = 80;
// How often a file the tooltip shows is looked at again while nothing else asks.
constexpr auto kLookAgain = std::chrono::seconds(1);

// Waits out the rest, or less when stopped; true when it was not stopped.
bool rest(const std::stop_token& stop) {
    std::mutex mutex;
    std::condition_variable_any woken;
    std::unique_lock lock(mutex);
    woken.wait_for(lock, stop, kRest, [] { return false; });
    return !stop.stop_requested();
}

// No job of the task runs yet: a job marks its progress as soon as it starts working.
template <typename T>
bool not_running(const background::Task<T>& task) {
    return !task.valid() || (!task.finished() && task.progress().total.load() == 0);
}

template <typename T>
bool nearly_done(const background::Task<T>& task) {
    const uint64_t total = task.progress().total.load();
    return total != 0 && task.progress().done.load() * 100 > total * kNearlyDonePercent;
}

SideView view_of(const std::shared_ptr<const PreparedSide>& side) {
    if (!side || !side->loads) return {};
    return SideView{SideView::Kind::Picture, side->size, side};
}

}  // namespace

FileLook look_at(const std::string& path, const std::optional<FileState>& kept) {
    auto opened = PictureFile::open(path);
    if (!opened) return {};
    FileLook look;
    look.opened = true;
    look.identity = opened.value().identity();
    if (kept && *kept == look.identity) {
        look.as_kept = true;
        return look;
    }
    const auto size = load_image_size(opened.value());
    if (!size || size.value().width == 0 || size.value().height == 0) return look;
    look.size = size.value();
    look.file = std::make_shared<const PictureFile>(std::move(opened.value()));
    return look;
}

SideView PreviewWork::want(background::WorkRoom& room, PreviewCache& cache, const std::string& path,
                           Priority priority, Fidelity fidelity) {
    if (cache.settings() != settings_) {
        // Pixels under way are for the old scale or texture limit.
        slots_.clear();
        finishing_.clear();
        settings_ = cache.settings();
    }
    const auto format = image::format_from_path(path);
    if (!format) return {};  // nothing to read
    auto [at, fresh] = slots_.try_emplace(SlotKey{path, fidelity});
    Slot& slot = at->second;
    slot.wanted = true;
    slot.fidelity = fidelity;
    if (!fresh && priority < slot.priority && not_running(slot.look) && not_running(slot.decode)) {
        // Prepared ahead and now looked at: start what waits at once, and check a kept file
        // again.
        slot = Slot{};
        slot.wanted = true;
        slot.fidelity = fidelity;
        fresh = true;
    }
    // A look under way goes on; what follows it starts at the priority now asked.
    if (!fresh && priority < slot.priority) slot.priority = priority;
    if (fresh) {
        slot.priority = priority;
        slot.format = *format;
        if (auto kept = cache.find_at(path, *format, fidelity)) {
            slot.identity = kept->identity;
            slot.shown = kept->side;
        }
        // The rows around are prepared only when they are not kept already; the one looked at
        // is checked again, as the file may have changed since.
        if (!(priority == Priority::Ahead && slot.shown)) look(room, path, slot);
    }
    take_look(room, cache, path, slot);
    take_decode(room, cache, path, slot);
    if (priority == Priority::Visible &&
        std::chrono::steady_clock::now() - slot.looked_at >= kLookAgain) {
        look_again(room, path, fidelity);
    }

    if (slot.shown) return view_of(slot.shown);
    if (!slot.look.valid() && !slot.decode.valid()) return {};
    return SideView{SideView::Kind::Placeholder, slot.size.value_or(image::ImageSize{}), nullptr};
}

void PreviewWork::look(background::WorkRoom& room, const std::string& path, Slot& slot) {
    slot.looked_at = std::chrono::steady_clock::now();
    slot.look = room.run<std::shared_ptr<const FileLook>>(
        slot.priority, [path, kept = slot.identity](std::stop_token, Progress& progress) {
            progress.total.store(1);
            return std::make_shared<const FileLook>(look_at(path, kept));
        });
}

void PreviewWork::take_look(background::WorkRoom& room, PreviewCache& cache,
                            const std::string& path, Slot& slot) {
    if (!slot.look.valid() || !slot.look.finished()) return;
    const std::shared_ptr<const FileLook> found = slot.look.take().value_or(nullptr);
    if (!found || !found->opened) {
        slot.seen.reset();
        slot.shown = std::make_shared<const PreparedSide>();  // gone or unreadable
        return;
    }
    slot.seen = found->identity;
    if (found->as_kept) return;
    slot.identity = found->identity;
    slot.shown = cache.find(*slot.identity, slot.format, slot.fidelity);
    if (slot.shown) return;
    if (found->size.width == 0 || !found->file) {
        // No picture: kept as such, so that its next look needs no header read.
        slot.shown = cache.store(*slot.identity, slot.format, PreparedSide{}, path, slot.fidelity);
        return;
    }
    slot.size = found->size;
    decode(room, cache, path, slot, found->file);
}

void PreviewWork::decode(background::WorkRoom& room, const PreviewCache& cache,
                         const std::string& path, Slot& slot,
                         std::shared_ptr<const PictureFile> file) {
    slot.decode = room.run<Prepared>(
        slot.priority, [path, file = std::move(file), settings = cache.settings(),
                        fidelity = slot.fidelity](std::stop_token stop, Progress& progress) {
            Prepared prepared{prepare_side(*file, settings, stop, &progress, fidelity)};
            // Replaced or rewritten while it was read: these pixels show no state it had.
            prepared.file_changed = PictureFile::identity_at(path) != file->identity();
            return prepared;
        });
}

void PreviewWork::take_decode(background::WorkRoom& room, PreviewCache& cache,
                              const std::string& path, Slot& slot) {
    if (!slot.decode.valid() || !slot.decode.finished()) return;
    std::optional<Prepared> prepared = slot.decode.take();
    if (!prepared) {
        slot.shown = std::make_shared<const PreparedSide>();  // the job failed
        return;
    }
    if (prepared->file_changed) {
        // Look again at what is there now.
        slot.identity.reset();
        slot.seen.reset();
        slot.size.reset();
        look(room, path, slot);
        return;
    }
    cache.count_decode();
    slot.shown =
        cache.store(*slot.identity, slot.format, std::move(prepared->side), path, slot.fidelity);
}

void PreviewWork::ahead(background::WorkRoom& room, PreviewCache& cache,
                        const std::vector<std::string>& paths) {
    if (paths != resting_on_) {
        resting_on_ = paths;
        rest_ = {};
        rested_ = false;
    }
    rest_wanted_ = true;
    if (!rested_ && !rest_.valid()) {
        // The pair looked at comes first: the rest begins once it shows.
        const bool visible_under_way =
            std::any_of(slots_.begin(), slots_.end(), [](const auto& at) {
                return at.second.wanted && at.second.priority == Priority::Visible &&
                       !at.second.shown;
            });
        if (visible_under_way) return;
        rest_ = room.run<bool>(Priority::Ahead,
                               [](std::stop_token stop, Progress&) { return rest(stop); });
        return;
    }
    if (rest_.valid() && rest_.finished()) rested_ = rest_.take().value_or(false);
    if (!rested_) return;
    for (const std::string& path : paths) want(room, cache, path, Priority::Ahead);
}

void PreviewWork::look_again(background::WorkRoom& room, const std::string& path,
                             Fidelity fidelity) {
    const auto found = slots_.find(SlotKey{path, fidelity});
    if (found == slots_.end()) return;
    Slot& slot = found->second;
    if (!slot.wanted || slot.priority != Priority::Visible) return;
    if (slot.look.valid() || slot.decode.valid()) return;  // what it finds is still to come
    look(room, path, slot);
}

std::optional<std::chrono::milliseconds> PreviewWork::next_look_in() const {
    std::optional<std::chrono::milliseconds> next;
    const auto now = std::chrono::steady_clock::now();
    for (const auto& [key, slot] : slots_) {
        if (!slot.shown_in_tooltip) continue;
        // A look or decode under way wakes the window when it ends, and no new look starts
        // before then: waiting on it would draw frame after frame for as long as it runs.
        if (slot.look.valid() || slot.decode.valid()) continue;
        const auto due =
            std::chrono::ceil<std::chrono::milliseconds>(slot.looked_at + kLookAgain - now);
        const auto wait = std::max(due, std::chrono::milliseconds(0));
        if (!next || wait < *next) next = wait;
    }
    return next;
}

std::optional<FileState> PreviewWork::seen(const std::string& path) const {
    const auto found = slots_.find(SlotKey{path, Fidelity::Preview});
    if (found == slots_.end()) return std::nullopt;
    return found->second.seen;
}

bool PreviewWork::working() const {
    return rest_.valid() || !finishing_.empty() ||
           std::any_of(slots_.begin(), slots_.end(), [](const auto& at) {
               return at.second.look.valid() || at.second.decode.valid();
           });
}

void PreviewWork::settle(PreviewCache& cache) {
    if (!rest_wanted_) {
        rest_ = {};
        resting_on_.clear();
        rested_ = false;
    }
    rest_wanted_ = false;
    for (auto at = finishing_.begin(); at != finishing_.end();) {
        if (!at->decode.finished()) {
            ++at;
            continue;
        }
        std::optional<Prepared> prepared = at->decode.take();
        if (prepared && !prepared->file_changed && cache.settings() == settings_) {
            cache.count_decode();
            cache.store(at->identity, at->format, std::move(prepared->side), at->path,
                        at->fidelity);
        }
        at = finishing_.erase(at);
    }
    for (auto at = slots_.begin(); at != slots_.end();) {
        Slot& slot = at->second;
        slot.shown_in_tooltip = slot.wanted && slot.priority == Priority::Visible;
        if (slot.wanted) {
            slot.wanted = false;
            ++at;
            continue;
        }
        if (slot.decode.valid() && slot.identity && nearly_done(slot.decode)) {
            finishing_.push_back(Finishing{at->first.path, *slot.identity, slot.format,
                                           slot.fidelity, std::move(slot.decode)});
        }
        at = slots_.erase(at);  // the tasks left are cancelled
    }
}

}  // namespace zintara
