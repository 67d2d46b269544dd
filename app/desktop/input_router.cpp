// SDL input events to the player's actions.
#include "app/desktop/input_router.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace desktop {
namespace {

// Feeds SDL events into one input_actions object, which holds the player's input state, and drives
// that object once a frame. handle translates one event at a time, while apply plays a pending
// rumble and then lets the object act on the game. Open controllers stay in pads_ under their
// instance id from the added event until the removed event or the destructor. The axis helper maps
// a raw value to -1..1 and takes anything under 0.12 as rest, so 3000 becomes 0 and 16384 about
// 0.5; the clamp is for -32768, which would land just below -1.
float axis(Sint16 v) {
    const float f = std::clamp(float(v) / 32767.0f, -1.0f, 1.0f);
    return std::fabs(f) < 0.12f ? 0.0f : f;
}

// Buttons without a counterpart, such as the guide button, give nullopt, and handle drops them.
std::optional<pad_button> pad_button_of(int b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A:
            return pad_button::a;
        case SDL_CONTROLLER_BUTTON_B:
            return pad_button::b;
        case SDL_CONTROLLER_BUTTON_X:
            return pad_button::x;
        case SDL_CONTROLLER_BUTTON_Y:
            return pad_button::y;
        case SDL_CONTROLLER_BUTTON_BACK:
            return pad_button::back;
        case SDL_CONTROLLER_BUTTON_START:
            return pad_button::start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return pad_button::left_stick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return pad_button::right_stick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return pad_button::left_shoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return pad_button::right_shoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return pad_button::dpad_up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return pad_button::dpad_down;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return pad_button::dpad_left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return pad_button::dpad_right;
        default:
            return std::nullopt;
    }
}

}  // namespace

input_router::input_router(input_bindings b) : actions_(std::move(b)) {}

// The pads were opened by this object, so they are closed here; SDL's controller subsystem must
// still be running at that point.
input_router::~input_router() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
}

void input_router::handle(const SDL_Event& e, engine::runtime& rt, client_requests& out) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            // A held key sends repeated down events. Only the first may pass, or holding a toggle
            // key would fire it again and again.
            if (down && e.key.repeat) return;
            actions_.key_event(SDL_GetKeyName(e.key.keysym.sym), down, e.key.keysym.mod & KMOD_ALT,
                               e.key.keysym.mod & KMOD_SHIFT, rt, out);
            return;
        }
        case SDL_CONTROLLERDEVICEADDED: {
            // In the added event "which" is a device index, but in the removed event it is an
            // instance id. The map is keyed by the instance id so that the removal finds its pad.
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                pads_[id] = pad;
#if SDL_VERSION_ATLEAST(2, 0, 14)
                if (SDL_GameControllerHasSensor(pad, SDL_SENSOR_ACCEL)) {
                    SDL_GameControllerSetSensorEnabled(pad, SDL_SENSOR_ACCEL, SDL_TRUE);
                    actions_.set_tilt_sensor(true);
                }
#endif
            }
            return;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = pads_.find(e.cdevice.which);
            if (it != pads_.end()) {
                SDL_GameControllerClose(it->second);
                pads_.erase(it);
            }
            // With no pad left there is no accelerometer, so the tilt scheme goes back to
            // following the pointer.
            if (pads_.empty()) actions_.set_tilt_sensor(false);
            return;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (auto b = pad_button_of(e.cbutton.button)) actions_.pad(*b, e.type == SDL_CONTROLLERBUTTONDOWN, rt);
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Only the right button is passed on from here; other mouse buttons are ignored.
            if (e.button.button == SDL_BUTTON_RIGHT) actions_.set_right_button(e.type == SDL_MOUSEBUTTONDOWN);
            return;
        case SDL_MOUSEMOTION:
            actions_.pointer_moved(glm::vec2(float(e.motion.xrel), float(e.motion.yrel)));
            return;
        case SDL_CONTROLLERAXISMOTION:
            // Each event carries a single axis. Both right-stick values are therefore kept and
            // sent as a pair, otherwise moving one axis would lose the other.
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_RIGHTX)
                right_stick_.x = axis(e.caxis.value);
            else if (e.caxis.axis == SDL_CONTROLLER_AXIS_RIGHTY)
                right_stick_.y = axis(e.caxis.value);
            else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                actions_.set_pad_steer(axis(e.caxis.value));
            else if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
                actions_.set_pad_throttle(std::max(0.0f, axis(e.caxis.value)));
            else if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT)
                actions_.set_pad_brake(std::max(0.0f, axis(e.caxis.value)));
            actions_.set_pad_look(right_stick_.x, right_stick_.y);
            return;
#if SDL_VERSION_ATLEAST(2, 0, 14)
        case SDL_CONTROLLERSENSORUPDATE:
            if (e.csensor.sensor == SDL_SENSOR_ACCEL) {
                // Gravity along the pad's x axis as it rolls: 90 degrees is full lock.
                const float roll = std::atan2(e.csensor.data[0], e.csensor.data[1]);
                // A roll of 0.6 radians, about 34 degrees, already gives full steering, and 0.3
                // gives half; anything beyond is held at -1 or 1.
                actions_.set_tilt(std::clamp(roll / 0.6f, -1.0f, 1.0f));
            }
            return;
#endif
        default:
            return;
    }
}

// take_rumble reports what was asked for since its last call, so it is asked once here and the
// answer goes to all open pads.
void input_router::apply(engine::runtime& rt, const ui_layer& ui, const pointer_input& p, glm::vec2 screen,
                         double real_dt) {
    switch (actions_.take_rumble(rt)) {
        case input_actions::rumble::heavy:
            // The two strengths are for the low and high frequency motors, out of 0xFFFF, and the
            // last number is the length in milliseconds: a strong 300 here against a faint 60 for
            // the light one.
            for (auto& [id, pad] : pads_) SDL_GameControllerRumble(pad, 0xA000, 0xE000, 300);
            break;
        case input_actions::rumble::light:
            for (auto& [id, pad] : pads_) SDL_GameControllerRumble(pad, 0x3000, 0x5000, 60);
            break;
        case input_actions::rumble::none:
            break;
    }
    actions_.apply(rt, ui, p, screen, real_dt);
}

}  // namespace desktop
