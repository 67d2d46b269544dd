// The game in a browser page: a WebGL 2 context on the page's canvas, the browser's frame
// callback driving the same runtime frame as the desktop loop, the desktop's GLES 3
// renderer and scene interface drawn unchanged, input from the HTML5 events (touches,
// mouse, keys with the player's bindings, gamepads, the orientation sensor), sound
// through OpenAL on Web Audio and the data folder kept in local storage. The desktop's
// settings panel (sized for touch) and F1 key list are shown the same way; the settings
// are settings.json in the data folder, so they are kept with it. The only code of the
// game that includes emscripten's headers is here, in app/web.
//
// Touches: the oldest touch is the pointer of the scene interface (presses, the drag of
// the steering wheel or joystick), so one finger works every control as the mouse does;
// every further touch presses and holds a button of its own, so a pedal is held while
// another finger steers. The steering controls follow the oldest touch that holds no
// button.
#pragma once

#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>

#include "app/desktop/ad_overlay.h"
#include "app/desktop/input_actions.h"
#include "app/desktop/ui_layer.h"
#include "app/web/saved_folder.h"

namespace engine {
class runtime;
class device;
class diagnostic_log;
class button;
}  // namespace engine

namespace desktop {
class audio_player;
class imgui_gles;
class scene_view;
class settings_host;
}  // namespace desktop

namespace web {

struct web_options {
    std::string canvas = "#canvas";
    std::filesystem::path assets_dir = "/assets";
    std::filesystem::path data_dir = "/data";
    std::filesystem::path font = "/fonts/DejaVuSans-Bold.ttf";
};

class web_client {
public:
    explicit web_client(web_options o);
    ~web_client();
    web_client(const web_client&) = delete;
    web_client& operator=(const web_client&) = delete;

    // Context, ImGui, renderer, input, sound, the saved data; false with a message.
    bool open(std::string& error);
    bool start_run(std::string& error);
    // One frame of the browser's frame callback.
    void frame();

    // Event entry points (the HTML5 callbacks, in web_client.cpp).
    void touch(int id, glm::vec2 at, bool down);
    void mouse(glm::vec2 at, bool down, bool moved_only);
    void key(const std::string& name, bool down, bool alt, bool shift);
    void orientation(double beta, double gamma);
    void focus_lost();
    void first_gesture();

    // For the page's test hooks.
    bool ui_rect(const std::string& path, float out[4]) const;
    int store_value(const std::string& key) const;
    float vehicle_speed(bool steer) const;  // km/h, or the steering -1..1
    const char* quality() const;            // the renderer's preset: "low" or "high"

private:
    struct finger {
        glm::vec2 at{0.0f};
        long order = 0;                  // older touches first
        engine::button* held = nullptr;  // a further touch's own button
        bool on_button = false;          // the oldest touch began on a button
    };
    glm::vec2 css_size() const;
    glm::ivec2 sync_canvas_size();
    void poll_gamepads();
    void draw(double real_dt);
    desktop::pointer_input primary() const;
    desktop::pointer_input steering_pointer() const;
    void press_with(finger& f);
    void release(finger& f);

    web_options opt_;
    int context_ = 0;
    std::unique_ptr<desktop::imgui_gles> imgui_;
    std::unique_ptr<desktop::scene_view> view_;
    std::unique_ptr<desktop::input_actions> input_;
    std::unique_ptr<desktop::audio_player> audio_;
    std::unique_ptr<desktop::settings_host> settings_;
    bool help_ = false;  // the key list (F1)
    saved_folder saved_;
    std::unique_ptr<engine::diagnostic_log> log_;
    std::unique_ptr<engine::device> dev_;
    std::unique_ptr<engine::runtime> rt_;
    desktop::client_requests req_;
    std::map<int, finger> fingers_;
    long next_order_ = 0;
    int primary_id_ = -1;
    glm::vec2 mouse_at_{-1.0f};
    bool mouse_down_ = false;
    bool gesture_seen_ = false;
    std::map<int, unsigned> pad_buttons_;  // gamepad index -> buttons down last frame
    double last_ms_ = 0;
    long frames_ = 0;
    std::string bindings_message_;
};

}  // namespace web
