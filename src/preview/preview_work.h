#pragma once
// The previews being prepared in the background: for each file the tooltip or the rows around
// it want, a job that opens it and reads its header, then a job that decodes it. The window's
// thread never reads these files itself: it looks up what is kept and what jobs delivered.
// Only the window's thread touches this; a job gets its own path, open file and settings.

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "background/work_room.h"
#include "image_decoders/decoded_image.h"
#include "image_decoders/file_type.h"
#include "picture_files/picture_file.h"
#include "preview/prepare_side.h"

namespace zintara {

class PreviewCache;

// What one side of the tooltip shows in this frame.
struct SideView {
    enum class Kind { Picture, Placeholder, Unknown };
    Kind kind = Kind::Unknown;
    image::ImageSize size;                        // the picture's own; 0 x 0 while not known
    std::shared_ptr<const PreparedSide> picture;  // with Kind::Picture
};

// What a look at a file found: its state, and the size its header gives.
struct FileLook {
    bool opened = false;                      // false: it cannot be opened
    FileState identity;                       // with `opened`
    bool as_kept = false;                     // the state the window keeps a preview of
    image::ImageSize size;                    // 0 x 0: kept, or no picture this program shows
    std::shared_ptr<const PictureFile> file;  // open for the decode that follows
};

// Opens the file and, unless it is in the state `kept`, reads the size its header gives.
FileLook look_at(const std::string& path, const std::optional<FileState>& kept);

class PreviewWork {
  public:
    // This frame's view of the file at `path`; starts what it needs in `room`, or carries on.
    // The same file wanted at both fidelities is prepared twice, each kept on its own.
    SideView want(background::WorkRoom& room, PreviewCache& cache, const std::string& path,
                  background::Priority priority, Fidelity fidelity = Fidelity::Preview);
    // While the pointer rests on a name: once the pair it names shows and the pointer stayed
    // a moment, prepares these files (the rows around) at the lowest priority.
    void ahead(background::WorkRoom& room, PreviewCache& cache,
               const std::vector<std::string>& paths);
    // Once a frame, after every row asked: stops the work no row asked for in this frame. A
    // decode nearly done is finished and kept instead.
    void settle(PreviewCache& cache);

    // The state a look at the file at `path` found since it was last wanted, if one came back:
    // what the file is now, as far as anyone watching the tooltip knows.
    std::optional<FileState> seen(const std::string& path) const;

    // A file the tooltip shows is looked at again (its state, as the cache keys it) once a
    // second while it stays shown, and at once when asked here (the pointer moved), so that a
    // picture rewritten in place is shown anew. Nothing happens while a look or decode of it is
    // under way, or for a file no row wanted in the last frame.
    void look_again(background::WorkRoom& room, const std::string& path,
                    Fidelity fidelity = Fidelity::Preview);
    // How long until a file the tooltip showed in the last frame is due for its next look: the
    // window must draw a frame by then. None while the tooltip shows nothing, or while each
    // of its files is still being looked at or decoded.
    std::optional<std::chrono::milliseconds> next_look_in() const;

    // Files wanted or still being finished (for tests).
    size_t files_under_way() const { return slots_.size() + finishing_.size(); }
    // Some job started here has not been taken back yet (for tests).
    bool working() const;

  private:
    struct Prepared {
        PreparedSide side;
        bool file_changed = false;  // replaced or rewritten while it was read: dropped
    };
    struct SlotKey {
        std::string path;
        Fidelity fidelity = Fidelity::Preview;
        auto operator<=>(const SlotKey&) const = default;
    };
    struct Slot {
        bool wanted = false;
        Fidelity fidelity = Fidelity::Preview;
        background::Priority priority = background::Priority::Visible;
        image::Format format{};
        std::optional<FileState> identity;
        std::optional<FileState> seen;  // found by this slot's own look, not kept from before
        std::optional<image::ImageSize> size;
        std::shared_ptr<const PreparedSide> shown;        // kept or delivered; null while under way
        bool shown_in_tooltip = false;                    // wanted as Visible in the last frame
        std::chrono::steady_clock::time_point looked_at;  // when its last look started
        background::Task<std::shared_ptr<const FileLook>> look;
        background::Task<Prepared> decode;
    };
    struct Finishing {
        std::string path;
        FileState identity;
        image::Format format;
        Fidelity fidelity;
        background::Task<Prepared> decode;
    };

    void look(background::WorkRoom& room, const std::string& path, Slot& slot);
    void take_look(background::WorkRoom& room, PreviewCache& cache, const std::string& path,
                   Slot& slot);
    void take_decode(background::WorkRoom& room, PreviewCache& cache, const std::string& path,
                     Slot& slot);
    void decode(background::WorkRoom& room, const PreviewCache& cache, const std::string& path,
                Slot& slot, std::shared_ptr<const PictureFile> file);

    std::map<SlotKey, Slot> slots_;
    std::vector<Finishing> finishing_;
    PreviewSettings settings_;
    // The rest before preparing ahead, for the files around the name the pointer is on.
    std::vector<std::string> resting_on_;
    background::Task<bool> rest_;
    bool rested_ = false;
    bool rest_wanted_ = false;
};

}  // namespace zintara
