// SDL's keyboard, mouse and game-controller events, turned into the player's actions
// (input_actions, shared with the web front end); the pointer reaches the scheme controls
// through apply(). A gamepad's accelerometer steers the tilt scheme; the game's
// vibrations rumble every pad.
#pragma once

#include <SDL.h>

#include <glm/glm.hpp>
#include <map>
#include <string>

#include "app/desktop/input_actions.h"

namespace desktop {

class input_router {
public:
    explicit input_router(input_bindings b = {});
    ~input_router();
    input_router(const input_router&) = delete;
    input_router& operator=(const input_router&) = delete;

    const input_bindings& bindings() const { return actions_.bindings(); }
    void set_bindings(input_bindings b) { actions_.set_bindings(std::move(b)); }
    void handle(const SDL_Event& e, engine::runtime& rt, client_requests& out);
    // Once a frame, before the engine frame: held keys, sticks and scheme controls.
    void apply(engine::runtime& rt, const ui_layer& ui, const pointer_input& p, glm::vec2 screen, double real_dt);
    void release_all(engine::runtime& rt) { actions_.release_all(rt); }
    void forget_run() { actions_.forget_run(); }

    static bool press_bound(engine::runtime& rt, const std::string& method) {
        return input_actions::press_bound(rt, method);
    }
    static bool press_bound(engine::runtime& rt, front_end::action a) { return input_actions::press_bound(rt, a); }
    static engine::button* find_bound(engine::runtime& rt, const std::string& method) {
        return input_actions::find_bound(rt, method);
    }
    static bool pause_level(engine::runtime& rt) { return input_actions::pause_level(rt); }
    void set_handling(float steer_sensitivity, bool steering_help) {
        actions_.set_handling(steer_sensitivity, steering_help);
    }

    const engine::button* focus() const { return actions_.focus(); }
    // What the events become, for the parts shared with the browser (the settings).
    input_actions& actions() { return actions_; }
    bool gamepad_connected() const { return !pads_.empty(); }

private:
    input_actions actions_;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    glm::vec2 right_stick_{0.0f};
};

}  // namespace desktop
