// The desktop client: an SDL2 window with a GLES 3 context, the engine's frame driven at
// real time, the 3D view, the on-screen UI and adverts, input, sound, screenshots and the
// frame benchmark. The only part of the game that knows about SDL, OpenGL or ImGui.
// Its parts: client_window.cpp (window, capture, drawing a frame), client_overlays.cpp
// (what the desktop draws over the scene's interface), client_bench.cpp (the frame
// benchmark) and client.cpp (runs, the loop, the entry points). What it draws of a run
// and ImGui's set-up are shared with the browser page (scene_view, imgui_gles).
//
// A run is started as every front end starts one: a runtime with the packages of the
// composition root (app/common/compose.h), then boot(). The window pauses the level (through the level's own
// pause handler) when it loses focus.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/desktop/ad_overlay.h"
#include "app/desktop/imgui_gles.h"
#include "app/desktop/notices.h"
#include "app/desktop/quality_picker.h"
#include "app/desktop/renderer.h"
#include "app/desktop/scene_view.h"
#include "app/desktop/screenshot.h"
#include "app/desktop/ui_layer.h"
#include "app/headless/autopilot.h"

struct SDL_Window;

namespace engine {
class runtime;
class device;
class diagnostic_log;
}  // namespace engine

namespace headless {
class autopilot_tour;
}

namespace desktop {

class audio_player;
class input_router;
class settings_host;

struct client_options {
    std::filesystem::path assets_dir;
    std::filesystem::path data_dir;
    bool fullscreen = false;
    int width = 1280, height = 720;  // window size in screen coordinates
    bool sound = true;
    bool vsync = true;
    int frame_cap = 144;               // frames a second at most when vsync is off or unavailable
    bool hidden = false;               // no window on the desktop (tests, scenario pictures)
    std::filesystem::path screenshot;  // written at the end of a run of `frames` frames
    int frames = 0;                    // stop after this many frames (0: until the player quits)
    double fixed_dt = 0.0;             // > 0: each frame advances this much instead of real time
    // The picture preset for this run; without it the one kept in settings.json, and on
    // the first run the one the frame times pick (which is then kept). Hidden windows
    // (tests, scenario pictures) read no settings and draw `high` unless told.
    std::optional<render_quality> quality;
    // Attract mode: the game plays these levels itself, round and round, on a scratch save
    // so that the demo opens no levels and earns no coins in the player's game. The first
    // key, click, touch or gamepad button ends the demo and starts the player's own game
    // at its start-up scene.
    std::vector<headless::level_choice> attract;
    std::chrono::steady_clock::time_point process_start = std::chrono::steady_clock::now();
    // The player's settings.json; unset: the config folder's when the window is shown,
    // none for hidden windows and pictures; empty: none.
    std::optional<std::filesystem::path> settings_file;
};

class client {
public:
    explicit client(client_options o);
    ~client();
    client(const client&) = delete;
    client& operator=(const client&) = delete;

    // Window, GL context, ImGui, renderer, input bindings and (when asked) sound. False,
    // with a message, when there is no display or no GLES 3.
    bool open(std::string& error);
    // A run of the game from the start-up scene; false with a message if it does not boot.
    bool start_run(std::string& error);
    void end_run();
    engine::runtime* run() const { return rt_.get(); }
    engine::device* device() const { return dev_.get(); }
    // The demo's driver while attract mode runs, else null.
    const headless::autopilot_tour* tour() const { return tour_.get(); }

    // One frame: events, input, the engine frame, sound, drawing, presenting. False once
    // the player (or the game) quits.
    bool step(double real_dt);
    // The play loop at real time; returns the exit code.
    int play();
    // Frames of a scripted drive through the first pick level; prints the numbers.
    int bench(int frames);

    // Draws `rt` (a run this client did not start, such as a scenario's) into the capture
    // target without presenting it.
    void draw_run(engine::runtime& rt, double real_dt);
    frame_pixels last_frame();
    bool save_screenshot(const std::filesystem::path& file);

    glm::ivec2 drawable_size() const;
    glm::vec2 window_size() const;
    ui_layer& ui() { return view_->ui(); }
    input_router& input() { return *input_; }
    audio_player& audio() { return *audio_; }
    renderer& gfx() { return view_->gfx(); }
    // The captions of the spoken prompts: the player's choice (F2 or the pause panel's
    // switch, kept in the saved game), else on while the player hears no sound.
    bool captions_on() const;
    bool sound_heard() const;
    const std::string& bindings_message() const { return bindings_message_; }
    // The notices drawn over the last frame (a failing save, a failed screenshot).
    const std::vector<std::string>& notice_lines() const { return notice_lines_; }

    // Tests: a pointer and an advert state instead of the mouse and the network.
    void set_pointer(std::optional<pointer_input> p) { pointer_override_ = p; }
    void set_ads(std::optional<ad_screen> s) { ads_override_ = s; }

private:
    void draw(engine::runtime& rt, double real_dt, bool present);
    void draw_overlays(engine::runtime& rt, glm::vec2 screen, const pointer_input& p, double real_dt);
    void ensure_capture(glm::ivec2 size);
    void toggle_fullscreen();
    void choose_quality();
    void time_for_quality(double frame_seconds);
    void draw_attract_note(glm::vec2 screen);

    client_options opt_;
    SDL_Window* window_ = nullptr;
    void* gl_ = nullptr;
    std::unique_ptr<imgui_gles> imgui_;
    bool imgui_sdl_ = false;  // ImGui's SDL backend started
    std::unique_ptr<scene_view> view_;
    std::unique_ptr<input_router> input_;
    std::unique_ptr<settings_host> settings_;
    std::unique_ptr<audio_player> audio_;
    notices notices_;
    std::vector<std::string> notice_lines_;
    std::unique_ptr<engine::diagnostic_log> log_;
    std::unique_ptr<engine::device> dev_;
    std::unique_ptr<engine::runtime> rt_;
    std::unique_ptr<headless::autopilot_tour> tour_;
    std::filesystem::path attract_dir_;  // the demo's scratch save, removed with its run
    bool attract_over_ = false;
    double demo_advert_ = 0.0;  // seconds the demo's interstitial has been up
    unsigned capture_fbo_ = 0, capture_color_ = 0, capture_depth_ = 0;
    glm::ivec2 capture_size_{0};
    bool capture_ = false;  // draw into the capture target (then blit it to the window)
    bool help_ = false;
    bool quit_ = false;
    bool first_frame_shown_ = false;
    std::string bindings_message_;
    std::optional<pointer_input> pointer_override_;
    pointer_input pointer_;
    struct {
        bool finish = false;  // wait for the GPU after each part, to time them apart
        double game = 0, draw = 0, scene = 0, ui = 0, swap = 0;
    } timing_;
    std::optional<ad_screen> ads_override_;
    std::unique_ptr<quality_picker> picker_;  // on the first run, until it has chosen
};

// Entry points for main(): play, benchmark, or run scenario files headless while drawing
// each run so that its last frame is written to `screenshot`.
int run_client(const client_options& o);
int run_bench(const client_options& o, int frames);
int run_scenarios_with_pictures(const std::vector<std::string>& files, const client_options& o, bool verbose);

}  // namespace desktop
