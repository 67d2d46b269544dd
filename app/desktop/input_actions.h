// What the player does, whatever the device: keys by their names in the bindings, gamepad
// buttons and axes, the pointer over the scheme controls, turned into the game's actions.
// Driving (steering, throttle, brake) goes to the player's vehicle, steering through the
// control-mode switch so that it works in every scheme; the cab keys press the on-screen
// button that is bound to that cab control, so a key does exactly what a tap on the shown
// button does and nothing when the button is hidden or greyed.
//
// The on-screen controls of the four schemes are worked with the pointer: the touch
// scheme's left and right buttons (controls named with "left" / "right") steer while
// held, the steering wheel turns with a drag around its centre, the joystick with a drag
// from its centre, and tilt follows a tilt sensor (a gamepad's accelerometer, a phone's
// orientation) or else the pointer across the window.
//
// Gamepad: left stick steers, right trigger accelerates, left trigger brakes. In menus
// (no vehicle, or the game paused) the d-pad moves a focus over the buttons and A presses.
// Each front end turns its own events into these calls (input_router for SDL, the web
// front end for the browser's).
#pragma once

#include <set>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "app/desktop/input_bindings.h"
#include "app/desktop/ui_layer.h"

namespace engine {
class runtime;
class button;
}  // namespace engine

namespace desktop {

// What an input asks of the client itself.
struct client_requests {
    bool quit = false;
    bool toggle_fullscreen = false;
    bool screenshot = false;
    bool toggle_help = false;
    bool toggle_captions = false;
};

enum class pad_button {
    a, b, x, y, back, start, left_stick, right_stick, left_shoulder, right_shoulder,
    dpad_up, dpad_down, dpad_left, dpad_right,
};

class input_actions {
public:
    explicit input_actions(input_bindings b = {});

    const input_bindings& bindings() const { return bindings_; }
    // A key, by the name the bindings file uses ("Left", "A", "Return"), went down or up.
    void key_event(const std::string& name, bool down, bool alt, bool shift, engine::runtime& rt, client_requests& out);
    void pad(pad_button b, bool down, engine::runtime& rt);
    // Axes in -1..1 (triggers 0..1), with the dead zone already taken off.
    void set_pad_steer(float v) { pad_steer_ = v; }
    void set_pad_throttle(float v) { pad_throttle_ = v; }
    void set_pad_brake(float v) { pad_brake_ = v; }
    // A tilt sensor's steering, -1..1; without one the tilt scheme follows the pointer.
    void set_tilt(float v) { tilt_ = v; }
    void set_tilt_sensor(bool present) { has_tilt_sensor_ = present; }

    // Once a frame, before the engine frame: held keys, sticks and scheme controls.
    void apply(engine::runtime& rt, const ui_layer& ui, const pointer_input& p, glm::vec2 screen, double real_dt);
    // The window lost focus: every held key lets go.
    void release_all(engine::runtime& rt);
    // The run is about to end: forget its buttons and vehicle.
    void forget_run();
    // The strongest vibration the game asked for since the last call (a rumble to play).
    enum class rumble { none, light, heavy };
    rumble take_rumble(engine::runtime& rt);

    // Presses the shown, pressable button bound to this handler method; false if none.
    static bool press_bound(engine::runtime& rt, const std::string& method);
    static engine::button* find_bound(engine::runtime& rt, const std::string& method);
    // The level's pause handler, as the pause button calls it; false outside a level.
    static bool pause_level(engine::runtime& rt);

    // The button the gamepad focus is on in menus, if any.
    const engine::button* focus() const { return focus_; }

private:
    void key(action a, bool down, engine::runtime& rt, client_requests& out);
    void move_focus(engine::runtime& rt, int dir);
    bool menu_mode(engine::runtime& rt) const;

    input_bindings bindings_;
    std::set<action> held_;
    float key_steer_ = 0.0f;
    float pad_steer_ = 0.0f, pad_throttle_ = 0.0f, pad_brake_ = 0.0f;
    float tilt_ = 0.0f;
    bool has_tilt_sensor_ = false;
    bool driving_input_ = false;  // last frame wrote the vehicle's throttle and brake
    bool steer_input_ = false;    // ... and its steering
    screen_rect drag_rect_;
    const ui_layer* ui_ = nullptr;  // the last frame's layout: what a tap could reach
    engine::button* horn_ = nullptr;
    engine::button* focus_ = nullptr;
    float wheel_start_angle_ = 0.0f;
    bool dragging_ = false;
    int vibrations_seen_ = -1;  // heavy rumbles asked so far; -1 before the first frame
    int selections_seen_ = 0;
};

}  // namespace desktop
