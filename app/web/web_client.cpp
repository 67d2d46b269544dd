// The browser front end: context, frame, drawing, input events and the frame benchmark.
//
// Index of this file:
// [SECTION] Key names, the frame benchmark
// [SECTION] Context, ImGui, the scene view and the run; one frame and its drawing
// [SECTION] Input: touches, mouse, keys, gamepads, orientation
// [SECTION] What the page's tests ask
// [SECTION] Callbacks: the HTML5 event handlers, the page's hooks and main()
#include "app/web/web_client.h"

#include <GLES3/gl3.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <vector>

#include "app/common/compose.h"
#include "app/desktop/audio_player.h"
#include "app/desktop/bench_drive.h"
#include "app/desktop/frame_stats.h"
#include "app/desktop/imgui_gles.h"
#include "app/desktop/key_list.h"
#include "app/desktop/renderer.h"
#include "app/desktop/scene_view.h"
#include "app/desktop/settings_host.h"
#include "app/headless/first_step.h"
#include "app/headless/scenario.h"
#include "app/web/local_storage_medium.h"
#include "app/web/page.h"
#include "engine/button.h"
#include "engine/device.h"
#include "engine/diagnostic_log.h"
#include "engine/object.h"
#include "engine/runtime.h"
#include "engine/settings_store.h"
#include "engine/type_registry.h"
#include "game/front_end.h"
#include "platform/vehicle_controller.h"

// [SECTION] Key names, the frame benchmark

namespace web {
namespace {

// The page's key codes (KeyboardEvent.code) by the names the bindings file uses, which
// are SDL's, so that one file of bindings serves the desktop and the browser.
std::string key_name(const char* code) {
    const std::string c = code;
    // The length test keeps this to single letters: "KeyA" gives "A". A longer code that happens
    // to begin with "Key" falls through to the table.
    if (c.size() == 4 && c.rfind("Key", 0) == 0) return c.substr(3);
    // "Digit7" gives "7". Number pad digits have other codes and are not in the table, so they
    // come out empty.
    if (c.size() == 6 && c.rfind("Digit", 0) == 0) return c.substr(5);
    // Function keys carry the same name on both sides, so "F1" passes through as it is.
    if (c.size() >= 2 && c[0] == 'F' && std::isdigit(static_cast<unsigned char>(c[1]))) return c;
    static const std::map<std::string, std::string> names = {
        {"ArrowLeft", "Left"},
        {"ArrowRight", "Right"},
        {"ArrowUp", "Up"},
        {"ArrowDown", "Down"},
        {"Space", "Space"},
        {"Escape", "Escape"},
        {"Enter", "Return"},
        {"NumpadEnter", "Keypad Enter"},
        {"Tab", "Tab"},
        {"Backspace", "Backspace"},
        {"Delete", "Delete"},
        {"Insert", "Insert"},
        {"Home", "Home"},
        {"End", "End"},
        {"PageUp", "PageUp"},
        {"PageDown", "PageDown"},
        {"ShiftLeft", "Left Shift"},
        {"ShiftRight", "Right Shift"},
        {"ControlLeft", "Left Ctrl"},
        {"ControlRight", "Right Ctrl"},
        {"AltLeft", "Left Alt"},
        {"AltRight", "Right Alt"},
        {"Minus", "-"},
        {"Equal", "="},
        {"Comma", ","},
        {"Period", "."},
        {"Slash", "/"},
        {"Semicolon", ";"},
        {"Quote", "'"},
        {"BracketLeft", "["},
        {"BracketRight", "]"},
        {"Backslash", "\\"},
        {"Backquote", "`"},
    };
    auto it = names.find(c);
    // An empty result means a key the game has no name for; on_key() then leaves the event to the
    // browser.
    return it == names.end() ? std::string() : it->second;
}

// Handed to the bindings loader in open() to tell which names can occur. The list has to match the
// right-hand side of the table in key_name(): a key added there and not here could be pressed but
// its name would not be known to the loader.
bool key_known(const std::string& name) {
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) return true;
    if (name.size() >= 2 && name[0] == 'F' && std::isdigit(static_cast<unsigned char>(name[1]))) return true;
    for (const char* k :
         {"Left",       "Right",       "Up",        "Down",       "Space",    "Escape",    "Return", "Keypad Enter",
          "Tab",        "Backspace",   "Delete",    "Insert",     "Home",     "End",       "PageUp", "PageDown",
          "Left Shift", "Right Shift", "Left Ctrl", "Right Ctrl", "Left Alt", "Right Alt", "-",      "=",
          ",",          ".",           "/",         ";",          "'",        "[",         "]",      "\\",
          "`"})
        if (name == k) return true;
    return false;
}

// Compares addresses against the buttons the runtime has now and does not read through b, so it
// may be asked about a button that was destroyed with its scene.
bool still_live(engine::runtime& rt, const engine::button* b) {
    for (auto* c : rt.find_all<engine::button>())
        if (c == b) return true;
    return false;
}

// The frame benchmark (desktop/bench_drive.h) when the page asks for one.
struct bench_run {
    int frames = 0;  // 0: no benchmark
    // Counts frames run, the warm-up included, so it ends at more than the number of timed frames.
    int n = 0;
    // Samples are in seconds; the report in frame() multiplies by 1000 for milliseconds.
    desktop::frame_stats stats;
};
// Set by main() before the run starts. start_run() zeroes the frame count if the level can't be
// loaded, and frame() zeroes it after the report, which puts the game back on real time.
bench_run bench;

}  // namespace

// [SECTION] Context, ImGui, the scene view and the run; one frame and its drawing

web_client::web_client(web_options o) : opt_(std::move(o)), saved_(opt_.data_dir) {}

// Defined here and not in the header because the header only forward-declares the types that the
// unique_ptr members delete.
web_client::~web_client() = default;

// Runs once, before start_run(). The order matters: a current context comes before anything that
// uses GL, and the saved folder is restored before the bindings and settings are read from it. A
// missing context, a scene view that won't open or a failed restore ends the start; trouble with
// bindings or sound is only logged.
bool web_client::open(std::string& error) {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    // WebGL 2 is the browser's counterpart of OpenGL ES 3, which the shared renderer is written
    // for.
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    // With an opaque canvas the alpha left in the frame can't let the page show through.
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    attrs.antialias = EM_FALSE;
    attrs.premultipliedAlpha = EM_FALSE;
    // The browser test reads the canvas back after the frame.
    attrs.preserveDrawingBuffer = EM_TRUE;
    attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    context_ = emscripten_webgl_create_context(opt_.canvas.c_str(), &attrs);
    // Emscripten returns a positive handle on success; zero and negative values are failures.
    if (context_ <= 0) {
        error = "no WebGL 2 in this browser";
        return false;
    }
    emscripten_webgl_make_context_current(context_);

    imgui_ = std::make_unique<desktop::imgui_gles>();
    imgui_->open({opt_.font.string()});
    view_ = std::make_unique<desktop::scene_view>();
    if (!view_->open(error)) return false;

    if (!saved_.restore(error)) return false;
    desktop::input_bindings b;
    if (!b.load(desktop::input_bindings::file_in(opt_.data_dir), key_known, bindings_message_))
        std::cerr << "heavyroute: " << bindings_message_ << "\n";
    input_ = std::make_unique<desktop::input_actions>(b);
    settings_ = std::make_unique<desktop::settings_host>();
    settings_->load(opt_.data_dir / "settings.json", desktop::input_bindings::file_in(opt_.data_dir));
    settings_->panel().set_touch(true);

    audio_ = std::make_unique<desktop::audio_player>();
    std::string msg;
    if (!audio_->open(msg)) std::cerr << "heavyroute: " << msg << "\n";
    return true;
}

// Builds the log, then the device on it, then the runtime on both. The members are declared in the
// same order, so they are destroyed in reverse and the runtime goes before what it refers to.
bool web_client::start_run(std::string& error) {
    log_ = std::make_unique<engine::diagnostic_log>();
    log_->set_echo(false);
    log_->open_file(opt_.data_dir / "heavyroute.log");
    dev_ = std::make_unique<engine::device>(*log_);
    dev_->set_url_opener([](const std::string& url, std::string& why) {
        if (open_tab(url)) return true;
        why = "the page refused the address";
        return false;
    });
    engine::runtime_config cfg;
    cfg.assets_dir = opt_.assets_dir;
    cfg.data_dir = opt_.data_dir;
    cfg.headless = false;
    rt_ = std::make_unique<engine::runtime>(cfg, *dev_, *log_, std::make_unique<local_storage_medium>());
    app::compose(*rt_);
    if (!rt_->boot()) {
        error = "the start-up scene does not load: " + rt_->last_error();
        return false;
    }
    // The level is loaded only when a benchmark was asked for. If that fails, the benchmark is
    // dropped and the game carries on from its start-up scene.
    if (std::string why; bench.frames > 0 && !headless::load_pick_level_one(*rt_, why)) {
        std::cerr << "heavyroute: ?bench: " << why << "\n";
        bench.frames = 0;
    }
    // The frame clock starts after the loading, so the first frame's step doesn't include it.
    last_ms_ = emscripten_get_now();
    return true;
}

// Size in CSS pixels, the unit of the touch and mouse positions. At least 1 by 1, so a canvas that
// is hidden or not laid out yet can't give a zero size.
glm::vec2 web_client::css_size() const {
    double w = 0, h = 0;
    emscripten_get_element_css_size(opt_.canvas.c_str(), &w, &h);
    return {float(std::max(w, 1.0)), float(std::max(h, 1.0))};
}

// Keeps the canvas's drawing buffer at the device's resolution: 800 by 600 CSS pixels at a ratio
// of 2 make 1600 by 1200. The ratio is held to 0.5..3, so a screen with a ratio of 4 is drawn at 3
// and scaled up by the browser.
glm::ivec2 web_client::sync_canvas_size() {
    const glm::vec2 css = css_size();
    const double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 0.5, 3.0);
    const glm::ivec2 want{int(std::lround(css.x * ratio)), int(std::lround(css.y * ratio))};
    int w = 0, h = 0;
    emscripten_get_canvas_element_size(opt_.canvas.c_str(), &w, &h);
    // Setting a canvas's size clears it and makes a new buffer even when the numbers are the same,
    // so it is done only on a change.
    if (w != want.x || h != want.y) emscripten_set_canvas_element_size(opt_.canvas.c_str(), want.x, want.y);
    return glm::max(want, glm::ivec2(1));
}

// Events only record state between frames; here it is used in order: pads, the requests made by
// keys, settings, input, then the runtime, sound, drawing and saving. Needs open() and start_run()
// to have succeeded.
void web_client::frame() {
    engine::runtime& rt = *rt_;
    const double now = emscripten_get_now();
    // A frame after the tab was in the background advances a frame's worth, not the gap.
    double dt = std::clamp((now - last_ms_) / 1000.0, 0.0, 0.1);
    last_ms_ = now;
    // A fixed step makes the benchmark drive cover the same simulated time on a slow machine as on
    // a fast one.
    if (bench.frames > 0) dt = 1.0 / 60.0;

    poll_gamepads();
    if (bench.frames > 0) desktop::steer_bench_drive(rt, bench.n);
    // The request comes from a key event but is handled in the frame callback, where browsers
    // refuse to go fullscreen. EM_TRUE lets Emscripten hold it until the next input event handler
    // runs.
    if (req_.toggle_fullscreen) {
        EmscriptenFullscreenChangeEvent fs;
        if (emscripten_get_fullscreen_status(&fs) == EMSCRIPTEN_RESULT_SUCCESS && fs.isFullscreen)
            emscripten_exit_fullscreen();
        else
            emscripten_request_fullscreen(opt_.canvas.c_str(), EM_TRUE);
    }
    // Browsers keep audio suspended until the user has done something on the page, so an open
    // player alone doesn't mean that sound can be heard.
    const bool heard = audio_->is_open() && gesture_seen_;
    if (req_.toggle_captions) front_end::choose_captions(rt, !front_end::captions_on(rt, heard));
    if (req_.toggle_help) help_ = !help_;
    // Cleared once all the requests are read, so one key press toggles once and not on each frame
    // after it.
    req_ = {};
    front_end::tell_sound_heard(rt, heard);
    settings_->apply(rt, *input_, view_->minimap(), audio_.get());
    // A quality name that parse_quality() doesn't accept leaves the renderer's preset as it is.
    if (desktop::render_quality q; desktop::parse_quality(settings_->settings().quality, q))
        view_->gfx().set_quality(q);

    const glm::vec2 screen = css_size();
    input_->apply(rt, view_->ui(), steering_pointer(), screen, dt);
    switch (input_->take_rumble(rt)) {
        case desktop::input_actions::rumble::heavy:
            vibrate(300);
            break;
        case desktop::input_actions::rumble::light:
            vibrate(40);
            break;
        case desktop::input_actions::rumble::none:
            break;
    }
    // The benchmark's clock starts after input and settings, so a sample covers the runtime's
    // frame, sound, drawing and saving.
    const double t0 = emscripten_get_now();
    rt.frame(dt);
    dev_->advance(dt);
    audio_->update(rt);
    draw(dt);
    saved_.sync();
    if (bench.frames > 0) {
        // GL calls only queue work; without waiting for it here the sample would miss much of the
        // cost of drawing.
        glFinish();
        if (bench.n >= desktop::bench_warm_up_frames) bench.stats.add((emscripten_get_now() - t0) / 1000.0);
        // With 300 frames asked for, the count stops at 300 plus the warm-up. The warm-up frames
        // are not added above, so exactly 300 samples remain.
        if (++bench.n == bench.frames + desktop::bench_warm_up_frames) {
            std::printf("bench: %zu frames at %dx%d in scene '%s': median %.2f ms, 99th percentile %.2f ms\n",
                        bench.stats.count(), sync_canvas_size().x, sync_canvas_size().y, rt.active_scene().c_str(),
                        bench.stats.median() * 1000, bench.stats.percentile(0.99) * 1000);
            EM_ASM({ Module.hrBenchDone = true; });
            bench.frames = 0;
        }
    }
    report(rt.active_scene(), ++frames_);
    // An error in the runtime ends the frame callbacks for good; the message goes to the console.
    if (!rt.last_error().empty()) {
        std::cerr << "heavyroute: " << rt.last_error() << "\n";
        emscripten_cancel_main_loop();
    }
}

// Draws the scene in device pixels, then the interface, the adverts and the ImGui panels over it
// in CSS pixels, so pointer positions need no conversion.
void web_client::draw(double real_dt) {
    engine::runtime& rt = *rt_;
    const glm::ivec2 px = sync_canvas_size();
    const glm::vec2 screen = css_size();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    view_->draw_scene(rt, px);

    ImGuiIO& io = ImGui::GetIO();
    // The clamp in frame() can give a step of 0 when two callbacks share a time stamp, and ImGui
    // requires a positive one.
    io.DeltaTime = float(std::max(real_dt, 1e-4));
    desktop::pointer_input p = primary();
    // primary() reports -1, -1 when there is no pointer; -FLT_MAX is ImGui's own value for that,
    // so nothing is hovered.
    io.MousePos = p.position.x >= 0 ? ImVec2(p.position.x, p.position.y) : ImVec2(-FLT_MAX, -FLT_MAX);
    io.MouseDown[0] = p.down;
    imgui_->begin_frame(px, screen);
    // A finger on a panel works the panel, not the buttons behind it.
    if ((help_ || settings_->captures_pointer()) && io.WantCaptureMouse) p.down = false;

    // Further touches let go of buttons that went with a scene.
    for (auto& [id, f] : fingers_)
        if (f.held && !still_live(rt, f.held)) f.held = nullptr;

    const desktop::ad_screen ads = desktop::ad_screen::of(rt);
    // Worked out again and not taken from frame(), because the caption choice may have changed
    // there or during the runtime's frame.
    const bool captions = front_end::captions_on(rt, audio_->is_open() && gesture_seen_);
    view_->draw_interface(rt, imgui_->font(), screen, p, ads, input_->focus(), captions, real_dt);
    // The adverts are drawn after the interface so that they cover it, and what the pointer did to
    // them is applied to the run at once.
    desktop::ad_overlay::apply(rt, view_->draw_adverts(ads, imgui_->font(), screen, p, real_dt));
    const float s = desktop::ui_scale(screen);
    draw_key_list(help_, input_->bindings(), imgui_->font(), s, "Keys are kept in this browser", bindings_message_);
    settings_->draw(rt, *input_, captions, imgui_->font(), s);
    imgui_->end_frame(px);
}

// [SECTION] Input: touches, mouse, keys, gamepads, orientation

desktop::pointer_input web_client::primary() const {
    // While the primary finger is in the map it is touching the screen, so the pointer is down.
    // With only further fingers left there is no pointer at all, and the mouse fields count only
    // when no finger is down.
    if (auto it = fingers_.find(primary_id_); it != fingers_.end()) return {it->second.at, true};
    if (!fingers_.empty()) return {{-1, -1}, false};
    return {mouse_at_, mouse_down_};
}

// Picks the lowest order among fingers that neither hold a button nor began on one. With finger 0
// on a pedal and finger 1 on the wheel, finger 1 steers. If no finger is free, the primary pointer
// is used, which also covers the mouse.
desktop::pointer_input web_client::steering_pointer() const {
    const finger* best = nullptr;
    for (auto& [id, f] : fingers_)
        if (!f.held && !f.on_button && (!best || f.order < best->order)) best = &f;
    if (best) return {best->at, true};
    return primary();
}

void web_client::press_with(finger& f) {
    // The assignment inside the test is meant: held stays null when there is no button under the
    // finger, and release() then does nothing.
    if ((f.held = view_->ui().button_at(f.at))) f.held->pointer_down();
}

// Ends a further finger's hold. The button gets its pointer_up() wherever the finger is, but
// counts as pressed only if the finger lifts over it, so sliding off cancels the press.
void web_client::release(finger& f) {
    engine::button* b = f.held;
    f.held = nullptr;
    // The liveness test comes before the first use of b, since a scene change may have destroyed
    // the button under the finger.
    if (!b || !rt_ || !still_live(*rt_, b)) return;
    b->pointer_up();
    if (view_->ui().button_at(f.at) == b) b->press();
}

// Takes both the start and the movement of a touch as down. An id not seen before becomes the
// primary finger if there is none, and otherwise presses a button of its own; a known id just
// moves.
void web_client::touch(int id, glm::vec2 at, bool down) {
    auto it = fingers_.find(id);
    if (down) {
        if (it == fingers_.end()) {
            finger f;
            f.at = at;
            f.order = next_order_++;
            // From here on the iterator refers to the copy in the map, so the button noted or
            // pressed below is stored with the finger.
            it = fingers_.emplace(id, f).first;
            if (primary_id_ < 0 || !fingers_.count(primary_id_)) {
                primary_id_ = id;
                // Only noted, to keep this finger from steering. The press itself reaches the
                // interface through primary() when the frame is drawn.
                it->second.on_button = view_->ui().button_at(at) != nullptr;
            } else if (!settings_->captures_pointer()) {
                press_with(it->second);
            }
        }
        it->second.at = at;
        return;
    }
    // The end of an unknown touch is ignored. This happens when focus_lost() emptied the map while
    // the finger was still on the glass.
    if (it == fingers_.end()) return;
    it->second.at = at;
    if (id == primary_id_) {
        // The scene interface sees the release on the next frame, where the finger was.
        primary_id_ = -1;
        // primary() falls back on the mouse fields once the map is empty, so the place of the lift
        // is left there.
        mouse_at_ = at;
        mouse_down_ = false;
    } else {
        release(it->second);
    }
    fingers_.erase(it);
}

// Mouse events are dropped while a finger is down, so they can't overwrite the touch state. A move
// keeps the button state, because the down flag on_mouse() passes with it is false even during a
// drag.
void web_client::mouse(glm::vec2 at, bool down, bool moved_only) {
    if (!fingers_.empty()) return;
    mouse_at_ = at;
    if (!moved_only) mouse_down_ = down;
}

// The settings panel gets the key first, and what it takes doesn't reach the game. Otherwise the
// bindings act on it, leaving requests such as fullscreen in req_ for the next frame.
void web_client::key(const std::string& name, bool down, bool alt, bool shift) {
    if (!rt_ || name.empty()) return;
    if (settings_->key(name, down, false, *rt_, *input_)) return;
    input_->key_event(name, down, alt, shift, *rt_, req_);
}

void web_client::orientation(double beta, double gamma) {
    // In landscape the wheel's axis is the phone's long side: beta, signed by which way
    // the phone is turned; upright, gamma. 35 degrees is full lock.
    const int angle = screen_angle();
    double roll = gamma;
    if (angle == 90)
        roll = beta;
    else if (angle == 270)
        roll = -beta;
    else if (angle == 180)
        roll = -gamma;
    input_->set_tilt_sensor(true);
    // With the phone turned to 270 degrees, a beta of -17.5 becomes a roll of 17.5 and a tilt of
    // 0.5. Anything past 35 degrees stays at 1 or -1.
    input_->set_tilt(float(std::clamp(roll / 35.0, -1.0, 1.0)));
}

// Once the page has lost focus, the events that would release keys and touches may not arrive, so
// everything held is let go here and the level is paused.
void web_client::focus_lost() {
    if (!rt_) return;
    input_->release_all(*rt_);
    view_->ui().release(*rt_);
    // Done before the map is cleared, because release() finds the held button in the finger.
    for (auto& [id, f] : fingers_) release(f);
    fingers_.clear();
    primary_id_ = -1;
    mouse_down_ = false;
    desktop::input_actions::pause_level(*rt_);
    // Saved at once: browsers stop frame callbacks in a hidden tab, so the save in frame() may not
    // come.
    saved_.sync();
}

// Runs on each touch, mouse press and key press, not just the first, because audio can be resumed
// only from inside such an event.
void web_client::first_gesture() {
    resume_audio();
    gesture_seen_ = true;
}

// Gamepads send no button events, so the buttons are compared with the last frame's and only
// changes are passed on. The sample call must come first, as the status calls read from it.
void web_client::poll_gamepads() {
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
    using desktop::pad_button;
    // The standard mapping of the Gamepad API, by button index.
    static const std::pair<int, pad_button> buttons[] = {
        {0, pad_button::a},
        {1, pad_button::b},
        {2, pad_button::x},
        {3, pad_button::y},
        {4, pad_button::left_shoulder},
        {5, pad_button::right_shoulder},
        {8, pad_button::back},
        {9, pad_button::start},
        {10, pad_button::left_stick},
        {11, pad_button::right_stick},
        {12, pad_button::dpad_up},
        {13, pad_button::dpad_down},
        {14, pad_button::dpad_left},
        {15, pad_button::dpad_right},
    };
    const int n = emscripten_get_num_gamepads();
    for (int i = 0; i < n; ++i) {
        EmscriptenGamepadEvent g;
        if (emscripten_get_gamepad_status(i, &g) != EMSCRIPTEN_RESULT_SUCCESS || !g.connected) {
            pad_buttons_.erase(i);
            continue;
        }
        // Without the standard mapping the same index can be another button, so such a pad is
        // ignored.
        if (std::strcmp(g.mapping, "standard") != 0) continue;
        unsigned& was = pad_buttons_[i];
        unsigned now = 0;
        for (auto& [index, b] : buttons) {
            if (index >= g.numButtons) continue;
            const bool down = g.digitalButton[index];
            if (down) now |= 1u << index;
            // One bit for each button index: the left shoulder, index 4, is 16. If that bit is
            // clear in was and the button is down, a press is sent; if it is set and the button is
            // up, a release.
            if (down != bool(was & (1u << index))) input_->pad(b, down, *rt_);
        }
        was = now;
        // Values below 0.12 count as zero, so a stick that doesn't rest quite in the middle won't
        // steer. Larger ones are not rescaled: 0.5 stays 0.5.
        auto dead = [](double v) { return std::fabs(v) < 0.12 ? 0.0f : float(std::clamp(v, -1.0, 1.0)); };
        if (g.numAxes > 0) input_->set_pad_steer(dead(g.axis[0]));
        // Buttons 6 and 7 are the analogue triggers, which is why the table above leaves them out.
        // More than seven buttons means that both exist.
        if (g.numButtons > 7) {
            input_->set_pad_brake(dead(g.analogButton[6]));
            input_->set_pad_throttle(dead(g.analogButton[7]));
        }
    }
}

// [SECTION] What the page's tests ask

bool web_client::ui_rect(const std::string& path, float out[4]) const {
    // The close button isn't looked up in the layout; its place follows from the canvas size, and
    // it exists only while a full-screen advert is up.
    if (path == "advert/close") {
        if (!rt_ || desktop::ad_screen::of(*rt_).full_screen == desktop::ad_screen::full::none) return false;
        const desktop::screen_rect r = desktop::ad_overlay::close_rect(css_size());
        out[0] = r.min.x, out[1] = r.min.y, out[2] = r.max.x, out[3] = r.max.y;
        return true;
    }
    // "settings/low": a control of the settings panel.
    if (path.rfind("settings/", 0) == 0) return settings_->panel().rect_of(path.substr(9), out);
    // "panel/button": the last names of an element's path.
    std::vector<std::string> parts;
    // Splits at the slashes: "panel/button" gives "panel" from 0 to 5 and "button" from 6 to 12,
    // and at = 13 then ends the loop.
    for (std::size_t at = 0; at <= path.size();) {
        const std::size_t end = std::min(path.find('/', at), path.size());
        parts.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    for (auto& e : view_->ui().layout()) {
        // Names are compared from the last one upwards while o climbs to its parent.
        // "panel/button" therefore matches a "button" directly under a "panel" at any depth, and
        // the first match in the layout wins.
        const engine::object* o = e.obj;
        bool match = true;
        for (auto it = parts.rbegin(); it != parts.rend() && match; ++it, o = o ? o->parent() : nullptr)
            match = o && o->name() == *it;
        if (!match) continue;
        out[0] = e.rect.min.x, out[1] = e.rect.min.y, out[2] = e.rect.max.x, out[3] = e.rect.max.y;
        return true;
    }
    return false;
}

int web_client::store_value(const std::string& key) const { return rt_ ? rt_->store().read(key) : 0; }

// Reads the first active vehicle found; 0 when there is no run or no such vehicle.
float web_client::vehicle_speed(bool steer) const {
    if (!rt_) return 0;
    for (auto* v : rt_->find_all<platform::vehicle_controller>())
        if (v->active_and_enabled()) return steer ? v->steer : v->speed_kmh();
    return 0;
}

const char* web_client::quality() const { return desktop::quality_name(view_->gfx().quality()); }

// [SECTION] Callbacks: the HTML5 event handlers, the page's hooks and main()

namespace {

// The HTML5 callbacks and the exported functions are plain functions, so they reach the client
// through this. main() sets it before it registers any callback.
web_client* the_client = nullptr;

EM_BOOL on_touch(int type, const EmscriptenTouchEvent* e, void*) {
    the_client->first_gesture();
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // The event also lists fingers that did nothing. Without this test, lifting one finger
        // would lift the others too.
        if (!t.isChanged) continue;
        // A cancelled touch ends like a lifted one, as both give false here.
        const bool down = type == EMSCRIPTEN_EVENT_TOUCHSTART || type == EMSCRIPTEN_EVENT_TOUCHMOVE;
        the_client->touch(int(t.identifier), {float(t.targetX), float(t.targetY)}, down);
    }
    return EM_TRUE;  // no scrolling, zooming or mouse events made up from the touch
}

EM_BOOL on_mouse(int type, const EmscriptenMouseEvent* e, void*) {
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) the_client->first_gesture();
    const bool moved = type == EMSCRIPTEN_EVENT_MOUSEMOVE;
    // Only the left button plays. Moves are let through whatever their button field says, since it
    // has no meaning for them.
    if (e->button != 0 && !moved) return EM_FALSE;
    the_client->mouse({float(e->targetX), float(e->targetY)}, type == EMSCRIPTEN_EVENT_MOUSEDOWN, moved);
    return EM_TRUE;
}

EM_BOOL on_key(int type, const EmscriptenKeyboardEvent* e, void*) {
    const std::string name = key_name(e->code);
    if (type == EMSCRIPTEN_EVENT_KEYDOWN) the_client->first_gesture();
    // A repeat of a known key is kept from the browser but not passed on, so holding a key is a
    // single press. Keys without a name stay with the browser.
    if (name.empty() || (type == EMSCRIPTEN_EVENT_KEYDOWN && e->repeat)) return !name.empty();
    the_client->key(name, type == EMSCRIPTEN_EVENT_KEYDOWN, e->altKey, e->shiftKey);
    // The browser keeps its own keys (reload, its developer tools).
    return name != "F5" && name != "F12";
}

EM_BOOL on_orientation(int, const EmscriptenDeviceOrientationEvent* e, void*) {
    the_client->orientation(e->beta, e->gamma);
    return EM_FALSE;
}

EM_BOOL on_blur(int, const EmscriptenFocusEvent*, void*) {
    the_client->focus_lost();
    return EM_FALSE;
}

EM_BOOL on_visibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    // Coming back needs nothing here, since frame() limits the first step after the gap.
    if (e->hidden) the_client->focus_lost();
    return EM_FALSE;
}

void frame_callback(void*) { the_client->frame(); }

}  // namespace

}  // namespace web

extern "C" {
// The browser test's view of the run: where an element of the interface or of the
// settings panel is (null when not shown), a value of the settings store, the player's
// vehicle's speed and steering, the renderer's quality preset.
EMSCRIPTEN_KEEPALIVE const float* hr_ui_rect(const char* path) {
    // Static so that the pointer is still good after the return; the next call overwrites it, so
    // the page has to read the numbers first.
    static float r[4];
    return web::the_client && web::the_client->ui_rect(path, r) ? r : nullptr;
}
EMSCRIPTEN_KEEPALIVE int hr_store(const char* key) { return web::the_client ? web::the_client->store_value(key) : 0; }
EMSCRIPTEN_KEEPALIVE float hr_speed() { return web::the_client ? web::the_client->vehicle_speed(false) : 0.0f; }
EMSCRIPTEN_KEEPALIVE float hr_steer() { return web::the_client ? web::the_client->vehicle_speed(true) : 0.0f; }
EMSCRIPTEN_KEEPALIVE const char* hr_quality() { return web::the_client ? web::the_client->quality() : ""; }
}

// clang-format off
EM_JS(int, js_bench_frames, (), {
    const n = parseInt(new URLSearchParams(window.location.search).get("bench") || "0", 10);
    return n > 0 && n <= 100000 ? n : 0;
});
EM_JS(void, js_failed, (const char* why), {
    if (Module.onFailure) Module.onFailure(UTF8ToString(why));
});
// The page's start button unlocks the sound inside its click.
EM_JS(void, js_offer_audio_unlock, (), {
    Module.hrResumeAudio = function() {
        if (typeof AL !== "undefined" && AL.currentCtx && AL.currentCtx.audioCtx) AL.currentCtx.audioCtx.resume();
    };
});
// clang-format on

int main() {
    using namespace web;
    // Has to come before start_run(), which loads the benchmark's level if this is above 0.
    bench.frames = js_bench_frames();
    // Static because main() returns while the browser goes on calling into the client.
    static web_client client{web_options{}};
    the_client = &client;
    std::string err;
    // start_run() is not tried when open() fails. On either failure no callback is registered and
    // the page is told why.
    if (!client.open(err) || !client.start_run(err)) {
        std::cerr << "heavyroute: " << err << "\n";
        js_failed(err.c_str());
        return 1;
    }
    js_offer_audio_unlock();
    const char* canvas = "#canvas";
    emscripten_set_touchstart_callback(canvas, nullptr, EM_TRUE, on_touch);
    emscripten_set_touchmove_callback(canvas, nullptr, EM_TRUE, on_touch);
    emscripten_set_touchend_callback(canvas, nullptr, EM_TRUE, on_touch);
    emscripten_set_touchcancel_callback(canvas, nullptr, EM_TRUE, on_touch);
    emscripten_set_mousedown_callback(canvas, nullptr, EM_TRUE, on_mouse);
    // Listened for on the window, so a button let go outside the canvas still ends the press.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, on_mouse);
    emscripten_set_mousemove_callback(canvas, nullptr, EM_TRUE, on_mouse);
    // Keys are taken from the window because a canvas doesn't get keyboard focus by itself.
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, on_key);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, on_key);
    emscripten_set_deviceorientation_callback(nullptr, EM_TRUE, on_orientation);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, on_blur);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, on_visibility);
    // A rate of 0 uses the browser's own animation frames, and EM_FALSE lets main() return
    // normally.
    emscripten_set_main_loop_arg(frame_callback, nullptr, 0, EM_FALSE);
    return 0;
}
