// Keyboard, game controllers and the pointer, turned into what the player does in the
// game. Driving (steering, throttle, brake) goes to the player's vehicle, steering through
// the control-mode switch so that it works in every scheme; the cab keys press the
// on-screen button that is bound to that cab control, so a key does exactly what a tap on
// the shown button does and nothing when the button is hidden or greyed.
//
// The on-screen controls of the four schemes are worked with the pointer: the touch
// scheme's left and right buttons (controls named with "left" / "right") steer while
// held, the steering wheel turns with a drag around its centre, the joystick with a drag
// from its centre, and tilt follows a gamepad's accelerometer or else the mouse across
// the window.
//
// Keys and the touch scheme's buttons turn the wheels at the vehicle's own rate and let
// them run back when released (platform/steering_law.h); the wheel, the joystick, tilt
// and a pad's stick steer directly through the player's sensitivity curve. The
// accelerate key drives the way FWD or REV chose and the brake key brakes in both.
//
// The view: dragging with the right mouse button (or with the left one from a spot of
// the picture that holds no control) or the pad's right stick swings the outside camera
// round the vehicle, which drifts back behind once let go, and looks round in the cab.
//
// With a game controller: left stick steers, right trigger accelerates, left trigger
// brakes. In menus (no vehicle, or the game paused) the d-pad moves a focus over the
// buttons and A presses.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <SDL.h>
#include <glm/glm.hpp>

#include "app/desktop/input_bindings.h"
#include "app/desktop/ui_layer.h"
#include "game/front_end.h"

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

class input_router {
public:
    explicit input_router(input_bindings b = {});
    ~input_router();
    input_router(const input_router&) = delete;
    input_router& operator=(const input_router&) = delete;

    const input_bindings& bindings() const { return bindings_; }
    void set_bindings(input_bindings b) { bindings_ = std::move(b); }
    void handle(const SDL_Event& e, engine::runtime& rt, client_requests& out);
    // Once a frame, before the engine frame: held keys, sticks and scheme controls.
    void apply(engine::runtime& rt, const ui_layer& ui, const pointer_input& p, glm::vec2 screen, double real_dt);
    // The window lost focus: every held key lets go.
    void release_all(engine::runtime& rt);
    // The run is about to end: forget its buttons and vehicle.
    void forget_run();

    // Presses the shown, pressable button bound to this handler method; false if none.
    static bool press_bound(engine::runtime& rt, const std::string& method);
    static bool press_bound(engine::runtime& rt, front_end::action a);
    static engine::button* find_bound(engine::runtime& rt, const std::string& method);
    // The level's pause handler, as the pause button calls it; false outside a level.
    static bool pause_level(engine::runtime& rt);

    // The player's handling choices: the direct schemes' response curve (1 linear) and
    // whether the largest steering angle falls with speed.
    void set_handling(float steer_sensitivity, bool steering_help) {
        sensitivity_ = steer_sensitivity;
        steering_help_ = steering_help;
    }

    // The button the gamepad focus is on in menus, if any.
    const engine::button* focus() const { return focus_; }
    bool gamepad_connected() const { return !pads_.empty(); }

private:
    void key(action a, bool down, engine::runtime& rt, client_requests& out);
    void pad_button(int b, bool down, engine::runtime& rt);
    void move_focus(engine::runtime& rt, int dir);
    bool menu_mode(engine::runtime& rt) const;
    void rumble(engine::runtime& rt);
    void look(engine::runtime& rt, const ui_layer& ui, const pointer_input& p, float dt);

    input_bindings bindings_;
    std::set<action> held_;
    float key_steer_ = 0.0f;
    float button_steer_ = 0.0f;  // the touch scheme's left and right buttons
    float sensitivity_ = 1.0f;
    bool steering_help_ = true;
    float pad_steer_ = 0.0f, pad_throttle_ = 0.0f, pad_brake_ = 0.0f;
    float tilt_ = 0.0f;
    glm::vec2 look_drag_{0.0f};      // right-button drag since the last frame, pixels
    bool right_held_ = false;
    bool view_drag_ = false;         // a left-button drag that began on the bare picture
    bool was_down_ = false;
    glm::vec2 last_pointer_{0.0f};
    float pad_look_x_ = 0.0f, pad_look_y_ = 0.0f;
    bool looking_ = false;
    bool has_tilt_sensor_ = false;
    bool driving_input_ = false;  // last frame wrote the vehicle's throttle and brake
    bool steer_input_ = false;    // ... and its steering
    screen_rect drag_rect_;
    const ui_layer* ui_ = nullptr;  // the last frame's layout: what a tap could reach
    engine::button* horn_ = nullptr;
    engine::button* focus_ = nullptr;
    float wheel_start_angle_ = 0.0f;
    bool dragging_ = false;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    int vibrations_seen_ = -1;  // heavy rumbles asked so far; -1 before the first frame
    int selections_seen_ = 0;
};

}  // namespace desktop
