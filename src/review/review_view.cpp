#include "review/review_view.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <span>

#include "compare/metadata_reason.h"
#include "compare/verdict_summary.h"
#include "image_decoders/smaller_levels.h"
#include "match_list/delete_side.h"
#include "match_list/remove_copy.h"
#include "match_list/row_columns.h"
#include "match_list/side_hints.h"
#include "matching/date_text.h"
#include "preview/preview_cache.h"
#include "preview/preview_work.h"
#include "preview/side_caption.h"
#include "ui/digest.h"
#include "ui/utf8.h"
#include "ui/widgets.h"

namespace zintara {

namespace {

constexpr const char* kTitle = "Review##pair_review";
// One notch of the wheel zooms by this much.
constexpr float kWheelStep = 1.25f;
// The size a placeholder takes until a header gives the picture's own: a common photo shape.
constexpr image::ImageSize kUnknownSize{4, 3};
constexpr float kGap = 8.0f;  // between the halves

// The side wanted at full resolution, from the preview's own work and cache.
SideView full_side(ui::UiContext& ui, const std::string& path,
                   background::Priority priority = background::Priority::Visible) {
    if (ui.previews == nullptr) return {};
    PreviewCache& cache = *ui.previews;
    cache.use_settings(PreviewSettings{ui.display_scale, ui.textures.max_texture_size()});
    if (ui.room != nullptr)
        return cache.work().want(*ui.room, cache, path, priority, Fidelity::Full);
    // Without a room (tests that want no threads): read here, kept as the room would.
    auto opened = PictureFile::open(path);
    if (!opened || !opened.value().format()) return {};
    const PictureFile& file = opened.value();
    std::shared_ptr<const PreparedSide> side =
        cache.find(file.identity(), *file.format(), Fidelity::Full);
    if (!side) {
        cache.count_decode();
        side = cache.store(file.identity(), *file.format(),
                           prepare_side(file, cache.settings(), {}, nullptr, Fidelity::Full), path,
                           Fidelity::Full);
    }
    if (!side->loads) return {};
    return SideView{SideView::Kind::Picture, side->size, side};
}

ScreenRect intersection(const ScreenRect& a, const ScreenRect& b) {
    const ImVec2 min(std::max(a.min.x, b.min.x), std::max(a.min.y, b.min.y));
    const ImVec2 max(std::min(a.max.x, b.max.x), std::min(a.max.y, b.max.y));
    return ScreenRect{min, ImVec2(std::max(min.x, max.x), std::max(min.y, max.y))};
}

void record_image(ui::UiContext& ui, const std::string& text, const ScreenRect& rect) {
    if (ui.recorder == nullptr) return;
    ui::RecordedWidget widget{ui::WidgetKind::Image, text, rect.min, rect.max};
    widget.in_modal = true;
    ui.recorder->widgets.push_back(std::move(widget));
}

image::ImageSize size_of(const SideView& side) {
    return side.size.width == 0 || side.size.height == 0 ? kUnknownSize : side.size;
}

// One picture (or its placeholder) in its half, under the locked view: only the part that
// shows is drawn, its texture coordinates cut to match.
void draw_side(ui::UiContext& ui, const SideView& side, const ui::PictureTextures& textures,
               const std::string& text, const LockedView& view, const ScreenRect& half) {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    if (side.kind == SideView::Kind::Unknown) {
        const char* unknown = "Unknown type";
        const ImVec2 text_size = ImGui::CalcTextSize(unknown);
        const ImVec2 at((half.min.x + half.max.x - text_size.x) * 0.5f,
                        (half.min.y + half.max.y - text_size.y) * 0.5f);
        draw->AddText(at, ImGui::GetColorU32(ImGuiCol_Text), unknown);
        if (ui.recorder != nullptr) {
            ui::RecordedWidget widget{ui::WidgetKind::Label, text + ": Unknown type", at,
                                      ImVec2(at.x + text_size.x, at.y + text_size.y)};
            widget.in_modal = true;
            ui.recorder->widgets.push_back(std::move(widget));
        }
        return;
    }
    const ScreenRect placed = place_picture(view, size_of(side), half);
    const ScreenRect shown = intersection(placed, half);
    if (side.kind == SideView::Kind::Placeholder ||
        (textures.tiles.empty() && textures.shrunk.texture.id == nullptr)) {
        const ImVec4 frame = ImGui::GetStyleColorVec4(ImGuiCol_FrameBg);
        draw->AddRectFilled(
            shown.min, shown.max,
            ImGui::GetColorU32(ImVec4(frame.x * 0.6f, frame.y * 0.6f, frame.z * 0.6f, 1.0f)));
        record_image(ui, text + " (loading)", shown);
        return;
    }
    if (shown.width() <= 0.0f || shown.height() <= 0.0f) return;
    // Each tile where its part of the picture lies, cut to what shows.
    const image::ImageSize own = size_of(side);
    const float sx = placed.width() / static_cast<float>(own.width);
    const float sy = placed.height() / static_cast<float>(own.height);
    // The shrunk copy wherever it has as many pixels as the screen shows: one texture to
    // draw instead of many tiles.
    const ui::PictureTile& shrunk = textures.shrunk;
    const bool whole = shrunk.texture.id != nullptr &&
                       (textures.tiles.empty() || placed.width() * ui.display_scale <=
                                                      static_cast<float>(shrunk.texture.width));
    const std::span<const ui::PictureTile> tiles =
        whole ? std::span<const ui::PictureTile>(&shrunk, 1) : textures.tiles;
    for (const ui::PictureTile& tile : tiles) {
        const ScreenRect at{ImVec2(placed.min.x + static_cast<float>(tile.x) * sx,
                                   placed.min.y + static_cast<float>(tile.y) * sy),
                            ImVec2(placed.min.x + static_cast<float>(tile.x + tile.width) * sx,
                                   placed.min.y + static_cast<float>(tile.y + tile.height) * sy)};
        const ScreenRect part = intersection(at, shown);
        if (part.width() <= 0.0f || part.height() <= 0.0f) continue;
        const ImVec2 uv0((part.min.x - at.min.x) / at.width(),
                         (part.min.y - at.min.y) / at.height());
        const ImVec2 uv1((part.max.x - at.min.x) / at.width(),
                         (part.max.y - at.min.y) / at.height());
        draw->AddImage(tile.texture.id, part.min, part.max, uv0, uv1);
    }
    record_image(ui, text, shown);
}

// The rectangle holding every difference, outlined over a picture of the same size.
void outline(const PictureDifference& found, const image::ImageSize& size, const LockedView& view,
             const ScreenRect& half) {
    if (found.differing == 0 || size.width == 0 || size.height == 0) return;
    const ScreenRect placed = place_picture(view, size, half);
    const float sx = placed.width() / static_cast<float>(size.width);
    const float sy = placed.height() / static_cast<float>(size.height);
    // Two points out, so that a single pixel's area shows at any zoom.
    const ImVec2 min(placed.min.x + static_cast<float>(found.left) * sx - 2.0f,
                     placed.min.y + static_cast<float>(found.top) * sy - 2.0f);
    const ImVec2 max(placed.min.x + static_cast<float>(found.right) * sx + 2.0f,
                     placed.min.y + static_cast<float>(found.bottom) * sy + 2.0f);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->PushClipRect(half.min, half.max, true);
    draw->AddRect(min, max, ImGui::GetColorU32(ImVec4(1.0f, 0.85f, 0.2f, 1.0f)), 0.0f, 0, 2.0f);
    draw->PopClipRect();
}

// The pair before or after `name` (by name, as the list is sorted) among those the list shows.
std::optional<std::string> neighbour(const ReviewedList& list, const std::string& name,
                                     int direction) {
    const size_t count = list.shown.rows ? list.shown.rows->size() : list.files.size();
    const auto at = [&](size_t i) -> const File* {
        const size_t index = list.shown.rows ? (*list.shown.rows)[i] : i;
        return index < list.files.size() ? &list.files[index] : nullptr;
    };
    if (direction > 0) {
        for (size_t i = 0; i < count; ++i) {
            const File* pair = at(i);
            if (pair != nullptr && pair->name > name) return pair->name;
        }
    } else {
        for (size_t i = count; i-- > 0;) {
            const File* pair = at(i);
            if (pair != nullptr && pair->name < name) return pair->name;
        }
    }
    return std::nullopt;
}

// "A:  1,204 KiB  larger  2024-05-02 10:31  newer": the side's line as its row says it.
std::string side_line(const File& pair, bool a) {
    const PairHints hints = pair_hints(pair);
    const SideHints& mine = a ? hints.a : hints.b;
    std::string line = a ? "A:  " : "B:  ";
    line += kib_text(a ? pair.kib_a() : pair.kib_b());
    if (mine.larger) line += "  larger";
    line += "  " + date_text(a ? pair.entry_a : pair.entry_b);
    if (mine.newer) line += "  newer";
    return line;
}

bool typed(char lower) {
    const ImGuiIO& io = ImGui::GetIO();
    for (const ImWchar character : io.InputQueueCharacters) {
        if (character == static_cast<ImWchar>(lower) ||
            character == static_cast<ImWchar>(std::toupper(static_cast<unsigned char>(lower)))) {
            return true;
        }
    }
    return false;
}

bool key_pressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false); }

}  // namespace

struct Review::Sides {
    std::string path_a;
    std::string path_b;
    SideView a;
    SideView b;
    bool both_pictures() const {
        return a.kind == SideView::Kind::Picture && b.kind == SideView::Kind::Picture;
    }
};

void Review::open(const std::string& name) {
    close();
    closed_on_.reset();
    name_ = name;
    just_opened_ = true;
}

void Review::follow_presses() {
    const ImGuiIO& io = ImGui::GetIO();
    if (!just_opened_ && io.MouseClickedCount[ImGuiMouseButton_Left] == 1) own_presses_ = true;
    if (own_presses_) return;
    // A widget of the view taken by a press from before: let go, so its release does nothing.
    const ImGuiContext& context = *ImGui::GetCurrentContext();
    if (context.ActiveId != 0 && context.ActiveIdSource == ImGuiInputSource_Mouse &&
        context.ActiveIdWindow != nullptr &&
        context.ActiveIdWindow->RootWindow == ImGui::GetCurrentWindow()->RootWindow) {
        ImGui::ClearActiveID();
    }
}

void Review::close() {
    if (name_) closed_on_ = *name_;
    go_to({});
    kept_.reset();
    name_.reset();
    just_opened_ = false;
    own_presses_ = false;
    flick_ = false;
    differences_ = false;
    mode_ = ZoomMode::Fit;
    view_ = LockedView{};
}

void Review::go_to(const std::string& name) {
    // The pair left keeps its pictures, once they are there, so going back shows them at once.
    if (name_ && *name_ != name) {
        if (current_ready_) {
            kept_ = *name_;
        } else if (kept_ == name) {
            kept_.reset();  // back to the kept pair, from one whose pictures never came
        }
    }
    current_ready_ = false;
    name_ = name;
    difference_task_ = {};
    difference_.reset();
    difference_of_a_.reset();
    difference_of_b_.reset();
    reason_task_ = {};
    reason_.clear();
    reason_of_.clear();
    if (mode_ == ZoomMode::Free) return;
    view_ = LockedView{};
}

void Review::step(const ReviewedList& list, int direction) {
    if (const auto next = neighbour(list, *name_, direction)) go_to(*next);
}

void Review::keep_pair_left(ui::UiContext& ui, const ReviewedList& list) {
    if (!kept_ || kept_ == name_) return;
    if (pair_named(list.files, *kept_) == list.files.end()) {
        kept_.reset();  // removed meanwhile
        return;
    }
    // Wanted in every frame, so the preview's work keeps what it decoded.
    full_side(ui, full_path(list.folders.path_a, *kept_), background::Priority::Spare);
    full_side(ui, full_path(list.folders.path_b, *kept_), background::Priority::Spare);
}

void Review::take_jobs() {
    if (difference_task_.valid() && difference_task_.finished()) {
        difference_ = difference_task_.take().value_or(nullptr);
        difference_task_ = {};
    }
    if (reason_task_.valid() && reason_task_.finished()) {
        reason_ = reason_task_.take().value_or(std::string());
        reason_task_ = {};
    }
}

void Review::start_difference(ui::UiContext& ui, const Sides& sides) {
    if (!sides.both_pictures()) return;
    if (difference_of_a_ == sides.a.picture && difference_of_b_ == sides.b.picture) return;
    difference_of_a_ = sides.a.picture;
    difference_of_b_ = sides.b.picture;
    difference_.reset();
    const auto work = [a = sides.a.picture, b = sides.b.picture](std::stop_token,
                                                                 background::Progress&) {
        auto made = std::make_shared<Difference>();
        made->found = picture_difference(a->pixels, b->pixels);
        if (made->found.same_size) {
            made->map_content = ui::pixels_digest(made->found.map);
            const image::RgbaImage& map = made->found.map;
            if (std::max(map.width, map.height) > ui::kSmallerLevelsAbove) {
                made->map_smaller = image::smaller_levels(map);
            }
        }
        return std::shared_ptr<const Difference>(std::move(made));
    };
    if (ui.room == nullptr) {
        background::Progress progress;
        difference_ = work({}, progress);
        return;
    }
    difference_task_ =
        ui.room->run<std::shared_ptr<const Difference>>(background::Priority::Visible, work);
}

void Review::start_reason(ui::UiContext& ui, const ReviewedList& list, const File& pair) {
    if (reason_of_ == pair.name) return;
    reason_of_ = pair.name;
    reason_.clear();
    const auto work = [a = full_path(list.folders.path_a, pair.name),
                       b = full_path(list.folders.path_b, pair.name)](std::stop_token,
                                                                      background::Progress&) {
        return same_picture_reason(a, b);
    };
    if (ui.room == nullptr) {
        background::Progress progress;
        reason_ = work({}, progress);
        return;
    }
    reason_task_ = ui.room->run<std::string>(background::Priority::Visible, work);
}

std::string Review::verdict_line(const ReviewedList& list, const File& pair, const Sides& sides) {
    const Judgement* judgement = list.verdicts.verdict(pair.key);
    std::string line = verdict_cell_text(judgement, list.verdicts.progress(pair.key));
    if (judgement != nullptr && judgement->verdict == Verdict::SamePicture) {
        if (!reason_.empty()) line += ": the files differ in " + reason_;
    } else if (const std::string_view reason = list.verdicts.reason(pair.key); !reason.empty()) {
        line += ": " + std::string(reason);
    }
    if (sides.both_pictures()) {
        const image::ImageSize a = sides.a.size;
        const image::ImageSize b = sides.b.size;
        if (a.width != b.width || a.height != b.height) {
            line += "; " + difference_text(PictureDifference{}, a, b);
        } else if (differences_ && difference_) {
            line += "; " + difference_text(difference_->found, a, b);
        }
    }
    return line;
}

bool Review::handle_keys(const ReviewedList& list, bool can_differ) {
    if (key_pressed(ImGuiKey_Escape)) return true;
    if (key_pressed(ImGuiKey_RightArrow) || key_pressed(ImGuiKey_PageDown)) step(list, +1);
    if (key_pressed(ImGuiKey_LeftArrow) || key_pressed(ImGuiKey_PageUp)) step(list, -1);
    if (typed('f')) {
        mode_ = ZoomMode::Fit;
        view_ = LockedView{};
    }
    if (typed('1')) mode_ = ZoomMode::OneToOne;
    if (typed('x')) flick_ = !flick_;
    if (typed('d') && can_differ) differences_ = !differences_;
    return false;
}

void Review::follow_mode(const Sides& sides, float display_scale) {
    if (mode_ == ZoomMode::Fit) view_ = LockedView{};
    if (mode_ != ZoomMode::OneToOne) return;
    // A's pixels one to one, or B's while A's size is not known.
    const SideView& by = sides.a.size.width != 0 ? sides.a : sides.b;
    if (by.size.width == 0) return;
    view_ = one_to_one(view_, by.size, half_, display_scale);
}

void Review::pictures(ui::UiContext& ui, const Sides& sides, ImVec2 size) {
    const ImVec2 top_left = ImGui::GetCursorScreenPos();
    const float half_width = std::max(1.0f, (size.x - kGap) * 0.5f);
    const ScreenRect left{top_left, ImVec2(top_left.x + half_width, top_left.y + size.y)};
    const ScreenRect right{ImVec2(left.max.x + kGap, top_left.y),
                           ImVec2(left.max.x + kGap + half_width, top_left.y + size.y)};
    half_ = left;
    follow_mode(sides, ui.display_scale);

    // The whole area takes the pointer: the wheel zooms, a drag pans, both halves at once.
    ImGui::InvisibleButton("##pictures", size);
    const ImGuiIO& io = ImGui::GetIO();
    const bool in_right = io.MousePos.x >= right.min.x;
    const ScreenRect& under = in_right ? right : left;
    const image::ImageSize under_size = size_of(in_right ? sides.b : sides.a);
    if (ImGui::IsItemHovered() && io.MouseWheel != 0.0f) {
        view_ =
            zoomed_at(view_, std::pow(kWheelStep, io.MouseWheel), io.MousePos, under_size, under);
        mode_ = ZoomMode::Free;
    }
    // Only the pointer's moves after the press pan: a pointer that jumped and went down in one
    // frame (a click while the window was busy) brings that jump along, which is no drag.
    if (own_presses_ && ImGui::IsItemActive() && !ImGui::IsItemActivated() &&
        (io.MouseDelta.x != 0.0f || io.MouseDelta.y != 0.0f)) {
        view_ = panned(view_, io.MouseDelta, under_size, under);
        mode_ = ZoomMode::Free;
    }

    // Every picture the view has is registered in every frame, shown or not, each once: a
    // flick or the map toggled then draws what the renderer already holds.
    const auto texture_of = [&ui](const SideView& side, const std::string& path) {
        if (side.kind != SideView::Kind::Picture || !side.picture) return ui::PictureTextures{};
        return ui.textures.register_picture(path + "\n(full)", side.picture->pixels,
                                            side.picture->smaller, side.picture->content);
    };
    const ui::PictureTextures texture_a = texture_of(sides.a, sides.path_a);
    const ui::PictureTextures texture_b = texture_of(sides.b, sides.path_b);
    const bool map = differences_ && difference_ && difference_->found.same_size;
    ui::PictureTextures texture_map;
    if (difference_ && difference_->found.same_size) {
        texture_map =
            ui.textures.register_picture("difference map", difference_->found.map,
                                         difference_->map_smaller, difference_->map_content);
    }

    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->PushClipRect(left.min, left.max, true);
    draw_side(ui, flick_ ? sides.b : sides.a, flick_ ? texture_b : texture_a,
              flick_ ? "B's copy" : "A's copy", view_, left);
    draw->PopClipRect();

    draw->PushClipRect(right.min, right.max, true);
    if (map) {
        draw_side(ui, sides.b, texture_map, "Differences", view_, right);
    } else {
        draw_side(ui, sides.b, texture_b, "B's copy", view_, right);
    }
    draw->PopClipRect();
    ui.textures.release_picture(texture_a);
    ui.textures.release_picture(texture_b);
    ui.textures.release_picture(texture_map);
    if (map) {
        outline(difference_->found, sides.a.size, view_, left);
        outline(difference_->found, sides.b.size, view_, right);
    }
}

void Review::show(ui::UiContext& ui, ReviewedList& list) {
    if (!name_) return;
    take_jobs();
    if (pair_named(list.files, *name_) == list.files.end()) {
        // Removed, from here or elsewhere: the next pair the list shows takes its place.
        auto next = neighbour(list, *name_, +1);
        if (!next) next = neighbour(list, *name_, -1);
        if (next) go_to(*next);
    }
    const auto found = pair_named(list.files, *name_);
    if (found == list.files.end() && just_opened_) return close();
    if (just_opened_) ImGui::OpenPopup(kTitle);

    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->WorkPos);
    ImGui::SetNextWindowSize(viewport->WorkSize);
    // Opaque, as the panel: the rows beneath must not show through.
    ImVec4 fill = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
    fill.w = 1.0f;
    ImGui::PushStyleColor(ImGuiCol_PopupBg, fill);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                        ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                        ImGuiWindowFlags_NoScrollbar |
                                        ImGuiWindowFlags_NoScrollWithMouse;
    const bool shown = ImGui::BeginPopupModal(kTitle, nullptr, kFlags);
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
    if (!shown) {
        if (!just_opened_) close();
        return;
    }
    follow_presses();
    if (just_opened_) focus_close_frames_ = 2;
    just_opened_ = false;
    if (found == list.files.end()) {
        // No pair left to show.
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        return close();
    }
    const File pair = *found;

    Sides sides;
    sides.path_a = full_path(list.folders.path_a, pair.name);
    sides.path_b = full_path(list.folders.path_b, pair.name);
    sides.a = full_side(ui, sides.path_a);
    sides.b = full_side(ui, sides.path_b);
    current_ready_ =
        sides.a.kind != SideView::Kind::Placeholder && sides.b.kind != SideView::Kind::Placeholder;
    keep_pair_left(ui, list);
    const bool same_size = sides.both_pictures() && sides.a.size.width == sides.b.size.width &&
                           sides.a.size.height == sides.b.size.height;
    if (const Judgement* judgement = list.verdicts.verdict(pair.key);
        judgement != nullptr && judgement->verdict == Verdict::SamePicture) {
        start_reason(ui, list, pair);
    }
    if (differences_ && same_size) start_difference(ui, sides);

    bool closing = handle_keys(list, same_size);

    const std::string name = ui::display_text(shown_name(pair.name));
    const std::string verdict = ui::display_text(verdict_line(list, pair, sides));
    ui::label(ui, name);
    ui::label(ui, verdict);
    // Read out as the view opens and as it moves from pair to pair, wherever the focus is: a
    // screen reader passes over short labels in a dialog.
    ui::mark_news(ui, name + ", " + verdict);

    if (ui::button(ui, "Fit")) {
        mode_ = ZoomMode::Fit;
        view_ = LockedView{};
    }
    ImGui::SameLine();
    if (ui::button(ui, "1:1")) mode_ = ZoomMode::OneToOne;
    ImGui::SameLine();
    ui::checkbox(ui, "Flick", "flick", flick_);
    ImGui::SameLine();
    ImGui::BeginDisabled(!same_size);
    ui::checkbox(ui, "Differences", "differences", differences_);
    ImGui::EndDisabled();
    ImGui::SameLine();
    if (ui::button(ui, "Previous")) step(list, -1);
    ImGui::SameLine();
    if (ui::button(ui, "Next")) step(list, +1);
    ImGui::SameLine();
    // The focus starts on the safe choice, as a dialog's does.
    if (focus_close_frames_ > 0 && ui.focus != nullptr)
        ui.focus->focus_next_time(ImGui::GetID("Close"));
    if (focus_close_frames_ > 0) --focus_close_frames_;
    if (ui::button(ui, "Close")) closing = true;
    // A step above changed the pair: the rest of the frame still shows the one it began with.

    const ImGuiStyle& style = ImGui::GetStyle();
    const float below = 2.0f * ImGui::GetTextLineHeightWithSpacing() +
                        ImGui::GetFrameHeightWithSpacing() + style.ItemSpacing.y;
    const ImVec2 room = ImGui::GetContentRegionAvail();
    const ImVec2 area(room.x, std::max(room.y - below, 2.0f * ImGui::GetFrameHeight()));
    pictures(ui, sides, area);

    // Under each half: its caption, its side's line and its Remove button.
    const float half_width = (area.x - kGap) * 0.5f;
    const float left_x = ImGui::GetCursorPosX();
    const float top = ImGui::GetCursorPosY();
    Removal removal = Removal::None;
    for (const bool a : {true, false}) {
        const SideView& side = a ? sides.a : sides.b;
        ImGui::SetCursorPos(ImVec2(left_x + (a ? 0.0f : half_width + kGap), top));
        ImGui::BeginGroup();
        const std::string caption =
            side_caption(side.kind == SideView::Kind::Unknown ? image::ImageSize{} : side.size,
                         a ? pair.entry_a.size : pair.entry_b.size);
        ui::label(ui, caption.empty() ? std::string(" ") : caption);
        ui::label(ui, side_line(pair, a));
        ImGui::BeginDisabled(list.record.paused);
        const bool pressed = ui::button(ui, a ? "Remove from A" : "Remove from B");
        ImGui::EndDisabled();
        if (pressed && removal == Removal::None) {
            removal = remove_pressed_copy(ui, a, list.files, list.folders, pair, list.record,
                                          list.verdicts);
        }
        ImGui::EndGroup();
    }
    if (closing) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    if (closing) close();
}

}  // namespace zintara
