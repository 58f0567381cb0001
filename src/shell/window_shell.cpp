#include "shell/window_shell.h"

#include <GL/gl.h>
#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "accessibility/bridge.h"
#include "background/work_room.h"
#include "shell/blocked_frame.h"
#include "shell/busy_cursor.h"
#include "shell/desktop_display.h"
#include "shell/fonts.h"
#include "shell/frame_fingerprint.h"
#include "shell/gl_texture_registry.h"
#include "shell/gl_window.h"
#include "shell/glyph_cache.h"
#include "shell/input_feed.h"
#include "shell/key_snoop.h"
#include "shell/widget_log.h"
#include "shell/x11_window_loss.h"

namespace zintara::shell {

namespace {

// Frames drawn after each burst of input: the toolkit measures a new tooltip or auto-sized
// window in one frame and shows it in the next. A frame that would paint what the window
// already shows is not painted (see frame_fingerprint.h).
constexpr int kSettleFrames = 2;
// Frames painted whatever they show once the window system may have lost the window's
// contents, or the window's size changed. One is not enough: Mesa's software GLX can render
// the first frame after a resize into the buffer of the old size, and a second frame with the
// same draw data would then be skipped, leaving the window empty.
constexpr int kRepaintFrames = 2;

// Runs a clean-up step when the scope ends; set-up steps are undone in reverse order.
template <typename Fn>
class OnExit {
  public:
    explicit OnExit(Fn fn) : fn_(std::move(fn)) {}
    ~OnExit() { fn_(); }
    OnExit(const OnExit&) = delete;
    OnExit& operator=(const OnExit&) = delete;

  private:
    Fn fn_;
};

// Everything one frame needs, between set-up and tear-down.
class Session {
  public:
    // `wake_event`: the SDL event type a finished background job pushes to wake the window;
    // the accessibility bridge wakes it with the next type.
    Session(GlWindow& window, FontCatalog& catalog, App& app, Uint32 wake_event)
        : window_(window),
          app_(app),
          input_(window.window_units_per_point()),
          glyph_cache_(catalog),
          busy_cursor_(window.window()),
          room_([wake_event] {
              SDL_Event event{};
              event.type = wake_event;
              SDL_PushEvent(&event);  // safe from any thread
          }),
          accessibility_(SDL_GetWindowTitle(window.window()),
                         [wake_event] {
                             SDL_Event event{};
                             event.type = wake_event + 1;
                             SDL_PushEvent(&event);
                         }),
          keys_(x11_key_of, [this](const accessibility::KeyEvent& key) {
              return accessibility_.key_consumed(key);
          }) {
        glyphs_.set_source(&glyph_cache_);
        // The raw key events the assistive programs see first; none without them.
        if (accessibility_.active()) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
    ~Session() { ImGui::GetIO().Fonts->Clear(); }  // the atlas points into fonts_
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Builds the atlas for the window's current scale; false (with a message) when it fails.
    bool load_fonts();
    enum class FontUpdate { Unchanged, Changed, Failed };
    // Adds to the atlas the glyphs the last frame showed for the first time; builds it anew
    // when the scale changed.
    FontUpdate update_fonts();
    void draw_frame();
    InputFeed& input() { return input_; }
    // The next frames are painted even when they show nothing new: the window system lost
    // what the window showed (exposed, resized, shown again).
    void repaint() { repaints_due_ = kRepaintFrames; }
    // How many frames must still be painted whatever they show.
    int repaints_due() const { return repaints_due_; }
    // Some frame has reached the screen since the window opened.
    bool presented() const { return presented_; }
    // How long the last frame asked to wait at most before the next, when nothing else comes:
    // negative for as long as it takes.
    int redraw_after_ms() const { return redraw_after_ms_; }
    // Answers assistive programs; true when frames must run for a press they asked for.
    bool serve_accessibility() { return accessibility_.dispatch(); }
    // Whether the event goes on to the frames: not a key an assistive program consumed.
    bool key_passes(const SDL_Event& event) { return keys_.passes(event); }
    // The window got or lost the keyboard: assistive programs follow the active window.
    void window_event(const SDL_Event& event) {
        if (event.type != SDL_WINDOWEVENT) return;
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) accessibility_.window_focused(true);
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) accessibility_.window_focused(false);
    }

  private:
    float current_scale() const;
    // Makes the atlas's texture anew from its pixels; false (with a message) when that fails.
    bool upload_atlas();
    void convert_to_points(const WindowMetrics& metrics);

    GlWindow& window_;
    App& app_;
    InputFeed input_;
    GlTextureRegistry textures_;
    ui::GlyphSet glyphs_;
    GlyphCache glyph_cache_;
    ui::FocusOrder focus_order_;
    BusyCursor busy_cursor_;
    FontSet fonts_;
    unsigned long long frame_number_ = 0;
    bool device_ready_ = false;
    int repaints_due_ = kRepaintFrames;  // the first frames of a start, too
    bool presented_ = false;
    uint64_t painted_ = 0;  // the fingerprint of what the window shows
    // Counts the atlas's changes: its texture keeps its GL name when glyphs are added to it,
    // so the fingerprint knows its content by this.
    uint64_t atlas_version_ = 0;
    int redraw_after_ms_ = -1;
    std::optional<WidgetLog> widget_log_ = WidgetLog::from_environment();  // tests only
    // Declared late: closing it (stopping every job) comes first when the window goes.
    background::WorkRoom room_;
    accessibility::Bridge accessibility_;
    KeySnoop keys_;
};

float Session::current_scale() const {
    const float scale = window_.metrics().pixels_per_point;
    if (scale > 0.0f) return scale;
    // Minimised: keep what the atlas has, or start from the desktop's DPI scale.
    return fonts_.ranges.empty() ? window_.window_units_per_point() : fonts_.pixel_scale;
}

bool Session::load_fonts() {
    const float scale = current_scale();
    ImGuiIO& io = ImGui::GetIO();
    auto built = glyph_cache_.build(*io.Fonts, scale);
    if (!built) {
        std::fprintf(stderr, "zintara: fonts: %s\n", built.error().message.c_str());
        return false;
    }
    fonts_ = std::move(built.value());
    io.FontGlobalScale = 1.0f / scale;
    return upload_atlas();
}

bool Session::upload_atlas() {
    // The renderer's first set-up uploads the atlas with its shaders; later uploads replace it.
    bool uploaded = false;
    if (device_ready_) {
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        uploaded = ImGui_ImplOpenGL3_CreateFontsTexture();
    } else {
        uploaded = device_ready_ = ImGui_ImplOpenGL3_CreateDeviceObjects();
    }
    if (!uploaded) {
        std::fprintf(stderr, "zintara: cannot upload the font atlas\n");
        return false;
    }
    sample_like_pictures(ImGui::GetIO().Fonts->TexID);
    ++atlas_version_;
    return true;
}

Session::FontUpdate Session::update_fonts() {
    // Sizes that do not divide evenly give scales a rounding error apart: no reason to rebuild.
    if (std::fabs(current_scale() - fonts_.pixel_scale) > 0.01f) {
        return load_fonts() ? FontUpdate::Changed : FontUpdate::Failed;
    }
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    const int height = atlas.TexHeight;
    const std::vector<AtlasRect> changed = glyph_cache_.update(glyphs_, atlas);
    if (atlas.TexHeight != height) {
        // The cache grew: the texture is made again at the atlas's new size.
        return upload_atlas() ? FontUpdate::Changed : FontUpdate::Failed;
    }
    for (const AtlasRect& rect : changed) {
        update_texture_part(atlas.TexID, reinterpret_cast<const uint32_t*>(atlas.TexPixelsRGBA32),
                            atlas.TexWidth, rect.x, rect.y, rect.width, rect.height);
    }
    if (changed.empty()) return FontUpdate::Unchanged;
    ++atlas_version_;
    return FontUpdate::Changed;
}

// SDL reports window-system units; the toolkit works in points.
void Session::convert_to_points(const WindowMetrics& metrics) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = metrics.size_points;
    const float scale =
        metrics.pixels_per_point > 0.0f ? metrics.pixels_per_point : fonts_.pixel_scale;
    io.DisplayFramebufferScale = ImVec2(scale, scale);
}

void Session::draw_frame() {
    const WindowMetrics metrics = window_.metrics();
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();  // cursor shape; its pointer state is replaced below
    convert_to_points(metrics);
    // The pointer and buttons as the events of this frame left them, not as they are now.
    input_.feed(ImGui::GetIO());
    glyphs_.next_frame();
    ImGui::NewFrame();

    ui::UiContext context{textures_, glyphs_,       fonts_.monospace, fonts_.pixel_scale,
                          nullptr,   &focus_order_, &busy_cursor_};
    context.press_arrived = input_.left_press_arrived();
    context.room = &room_;
    context.recorder = widget_log_ ? widget_log_->start_frame() : accessibility_.start_frame();
    if (auto press = accessibility_.take_press()) focus_order_.press_next_time(std::move(*press));
    // Jobs finished since the last frame hand over their results here, and only here.
    room_.collect();
    Frame frame{frame_number_++};
    app_.update(context, frame);
    if (context.recorder != nullptr) {
        int x = 0;
        int y = 0;
        SDL_GetWindowPosition(window_.window(), &x, &y);
        const float scale = ImGui::GetIO().DisplayFramebufferScale.x;
        accessibility_.frame_laid_out(
            *context.recorder,
            {x, y, static_cast<int>(std::lround(metrics.size_points.x * scale)),
             static_cast<int>(std::lround(metrics.size_points.y * scale)), scale});
    }
    redraw_after_ms_ = std::isfinite(frame.redraw_after_seconds)
                           ? static_cast<int>(std::ceil(frame.redraw_after_seconds * 1000.0))
                           : -1;
    // A picture uploaded over frames goes on in the next one.
    if (textures_.uploading()) redraw_after_ms_ = 0;
    ImGui::Render();

    int drawable_width = 0;
    int drawable_height = 0;
    SDL_GL_GetDrawableSize(window_.window(), &drawable_width, &drawable_height);
    const uint64_t picture = frame_fingerprint(
        *ImGui::GetDrawData(),
        ImVec2(static_cast<float>(drawable_width), static_cast<float>(drawable_height)),
        [&](ImTextureID id) {
            return id == ImGui::GetIO().Fonts->TexID ? atlas_version_ : textures_.content_of(id);
        });
    if (repaints_due_ == 0 && picture == painted_) {
        textures_.end_frame();
        return;
    }
    repaints_due_ = std::max(repaints_due_ - 1, 0);
    painted_ = picture;
    glViewport(0, 0, drawable_width, drawable_height);
    const ImVec4 background = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
    glClearColor(background.x, background.y, background.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    textures_.end_frame();  // released textures were still painted above
    SDL_GL_SwapWindow(window_.window());
    presented_ = true;
    if (widget_log_) widget_log_->painted(ImGui::GetIO().DisplayFramebufferScale.x);
}

// Waits for the next event: for as long as it takes, or at most `timeout_ms` when that is not
// negative. 1 with an event, 0 when the time passed, -1 on failure (with a message).
int wait_for_event(SDL_Event& event, int timeout_ms) {
    if (timeout_ms >= 0) {
        // SDL tells a failure from the time passing only by an error text that other calls may
        // have left: either way, a frame is drawn and the wait starts again.
        return SDL_WaitEventTimeout(&event, timeout_ms) != 0 ? 1 : 0;
    }
    if (SDL_WaitEvent(&event) != 0) return 1;
    std::fprintf(stderr, "zintara: waiting for input: %s\n", SDL_GetError());
    return -1;
}

// True for the events after which the window may not show what was painted last: the window
// system lost its contents, or its size, place, visibility or display changed.
bool contents_may_be_lost(const SDL_Event& event) {
    return event.type == SDL_WINDOWEVENT || event.type == SDL_DISPLAYEVENT ||
           event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET;
}

// Hands an event to the next frames; false when it asks the program to end.
bool take_event(Session& session, const SDL_Event& event, SDL_Window* window) {
    if (is_close_request(event, window)) return false;
    if (contents_may_be_lost(event)) session.repaint();
    session.window_event(event);
    if (session.key_passes(event)) session.input().push(event);
    return true;
}

// The status of a run that was asked to end. Ending before the window ever showed anything
// is never silent: whoever started the program learns that it did not come up.
int status_at_close(const Session& session) {
    if (session.presented()) return 0;
    std::fprintf(stderr, "zintara: the window was closed before it could be shown\n");
    return 1;
}

// Blocks until input (a finished background job's wake-up event counts), then draws until the
// toolkit has settled. While the window shows progress that moves by itself, it also draws
// when the frame's asked time has passed. Returns the exit status.
int run_loop(Session& session, SDL_Window* window, Uint32 accessibility_event) {
    int frames_due = kSettleFrames;
    // An assistive program's request draws no frame, unless it pressed a button: the press
    // may first scroll its row into view.
    const auto serve = [&](const SDL_Event& event) {
        // A raw key goes to the assistive programs; its SDL events follow it.
        if (event.type == SDL_SYSWMEVENT) return !session.key_passes(event);
        if (event.type != accessibility_event) return false;
        if (session.serve_accessibility()) frames_due = std::max(frames_due, kSettleFrames + 4);
        return true;
    };
    for (;;) {
        SDL_Event event;
        if (frames_due == 0) {
            switch (wait_for_event(event, session.redraw_after_ms())) {
                case -1:
                    return 1;
                case 0:
                    frames_due = 1;  // the progress shown moved on
                    break;
                default:
                    if (serve(event)) break;
                    if (!take_event(session, event, window)) return status_at_close(session);
                    frames_due = kSettleFrames;
            }
        }
        while (SDL_PollEvent(&event) != 0) {
            if (serve(event)) continue;
            if (!take_event(session, event, window)) return status_at_close(session);
            frames_due = kSettleFrames;
        }
        if (frames_due == 0) continue;
        // A hidden window has nothing to show; its next exposure is input and draws again.
        const bool shown = (SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN) == 0;
        if (shown) session.draw_frame();
        --frames_due;
        // Input left for later frames runs them now, one button change each.
        if (shown && session.input().pending()) frames_due = kSettleFrames;
        install_window_loss_handler();  // the frame may have started GTK, which takes it over
        switch (session.update_fonts()) {
            case Session::FontUpdate::Unchanged:
                break;
            case Session::FontUpdate::Changed:
                // The new glyphs are painted, and whatever their sizes move settles; a frame
                // that shows nothing new is still skipped.
                frames_due = std::max(frames_due, kSettleFrames);
                break;
            case Session::FontUpdate::Failed:
                return 1;
        }
        // Frames that must reach the screen are drawn now, not at the next input.
        if (shown) frames_due = std::max(frames_due, session.repaints_due());
    }
}

int report_failure(const char* what) {
    std::fprintf(stderr, "zintara: %s\n", what);
    return 1;
}

}  // namespace

int run_app(std::string_view title, const WindowOptions& options,
            const std::function<std::unique_ptr<App>()>& factory) {
    install_window_loss_handler();
    const bool desktop_only = require_desktop_display();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        if (desktop_only) {
            std::fprintf(stderr, "zintara: %s (%s)\n", no_display_message(), SDL_GetError());
        } else {
            std::fprintf(stderr, "zintara: cannot start SDL: %s\n", SDL_GetError());
        }
        return 1;
    }
    OnExit quit_sdl([] { SDL_Quit(); });
    const auto window = GlWindow::open(std::string(title), options.width, options.height);
    if (!window) return 1;
    quit_when_window_destroyed(window->window());

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    OnExit destroy_context([] { ImGui::DestroyContext(); });
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing is written to disk
    io.LogFilename = nullptr;
    // No keyboard navigation of the toolkit's own: its arrow keys would fight the list's
    // scrolling keys. The application's focus order handles Tab, Enter and Space.
    ImGui::StyleColorsDark();
    if (!ImGui_ImplSDL2_InitForOpenGL(window->window(), window->context())) {
        return report_failure("cannot start the toolkit's SDL backend");
    }
    OnExit stop_sdl_backend([] { ImGui_ImplSDL2_Shutdown(); });
    InputFeed::map_keys(io);  // the same map the backend set: the feed owns the keys now
    if (!ImGui_ImplOpenGL3_Init("#version 150")) {
        return report_failure("cannot start the toolkit's OpenGL backend");
    }
    OnExit stop_gl_backend([] { ImGui_ImplOpenGL3_Shutdown(); });

    auto catalog = FontCatalog::load();
    if (!catalog) return report_failure(catalog.error().message.c_str());
    const std::unique_ptr<App> app = factory();
    if (!app) return report_failure("no application to run");
    const Uint32 wake_event = SDL_RegisterEvents(2);
    if (wake_event == static_cast<Uint32>(-1)) {
        return report_failure("no SDL event type left for background work");
    }
    Session session(*window, catalog.value(), *app, wake_event);
    if (!session.load_fonts()) return 1;
    set_blocked_frame_window(window->window());
    OnExit forget_window([] { set_blocked_frame_window(nullptr); });
    return run_loop(session, window->window(), wake_event + 1);
}

}  // namespace zintara::shell
