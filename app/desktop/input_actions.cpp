// The player's actions from any device.
//
// Index of this file:
// [SECTION] The cab keys' game actions and lookups
// [SECTION] Finding and pressing bound buttons, pause, a run's end
// [SECTION] Keys by name and pad buttons, the menu focus
// [SECTION] Rumble
// [SECTION] The view drag (look)
// [SECTION] Once a frame: steering, pedals and the schemes' controls (apply)
#include "app/desktop/input_actions.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/desktop/ad_overlay.h"
#include "engine/button.h"
#include "engine/device.h"
#include "engine/object.h"
#include "engine/runtime.h"
#include "game/front_end.h"
#include "platform/cab_look.h"
#include "platform/control_mode_switch.h"
#include "platform/follow_camera.h"
#include "platform/haptics_player.h"
#include "platform/steering_law.h"
#include "platform/vehicle_controller.h"

namespace desktop {
namespace {

// [SECTION] The cab keys' game actions and lookups

// A full-screen advert stands between the player and the game, as on a phone, where it
// takes the screen and every touch: the game gets no keys, buttons or sticks meanwhile.
bool advert_covers(engine::runtime& rt) { return ad_screen::of(rt).full_screen != ad_screen::full::none; }

// What the window itself does with a key, advert or not.
bool client_action(action a) {
    return a == action::help || a == action::fullscreen || a == action::screenshot || a == action::captions;
}

// The game's action each cab key stands for.
std::optional<front_end::action> game_action(action a) {
    using g = front_end::action;
    switch (a) {
        case action::engine:
            return g::start_engine;
        case action::forward:
            return g::forward;
        case action::reverse:
            return g::reverse;
        case action::left_indicator:
            return g::left_indicator;
        case action::right_indicator:
            return g::right_indicator;
        case action::headlights:
            return g::headlights;
        case action::mirror:
            return g::mirror;
        case action::seat_belt:
            return g::seat_belt;
        case action::announcement:
            return g::announcement;
        case action::camera:
            return g::camera;
        case action::control_scheme:
            return g::control_scheme;
        case action::brake_sound:
            return g::brake_sound;
        case action::respawn:
            return g::respawn;
        case action::door:
            return g::open_door;
        case action::toll_pay:
            return g::pay_toll;
        case action::toll_video:
            return g::toll_video;
        default:
            // Steering, pedals, horn and pause have no entry: key() deals with the last two
            // itself, and apply reads the steering and pedals from held_.
            return std::nullopt;
    }
}

bool binds(const std::vector<engine::handler_ref>& hs, const std::string& method) {
    return std::any_of(hs.begin(), hs.end(), [&](const engine::handler_ref& h) { return h.method == method; });
}

// The first vehicle that is active and enabled. Null is an ordinary answer, which menu_mode takes
// to mean a menu is up.
platform::vehicle_controller* player_vehicle(engine::runtime& rt) {
    for (auto* v : rt.find_all<platform::vehicle_controller>())
        if (v->active_and_enabled()) return v;
    return nullptr;
}

// Only an enabled switch that belongs to this very vehicle counts. Without one, callers write the
// steering straight to the vehicle.
platform::control_mode_switch* mode_switch(engine::runtime& rt, const platform::vehicle_controller* v) {
    for (auto* s : rt.find_all<platform::control_mode_switch>())
        if (s->active_and_enabled() && s->vehicle == v) return s;
    return nullptr;
}

// Climbs from the object itself, so a root counts as under itself; a null object is under nothing.
bool under(const engine::object* o, const std::vector<engine::object*>& roots) {
    for (; o; o = o->parent())
        if (std::find(roots.begin(), roots.end(), o) != roots.end()) return true;
    return false;
}

// Parents' names count too: an image "Arrow" inside "LeftButton" has "left". The names are
// lower-cased before the search, so `word` must be given in lower case.
bool name_has(const engine::object* o, const char* word) {
    for (; o; o = o->parent()) {
        std::string n = o->name();
        std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (n.find(word) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

// [SECTION] Finding and pressing bound buttons, pause, a run's end

input_actions::input_actions(input_bindings b) : bindings_(std::move(b)) {}

// A handler may sit in the click list or the down list, so both are searched. Buttons that cannot
// be pressed are passed over, which lets callers use a null result to try something else.
engine::button* input_actions::find_bound(engine::runtime& rt, const std::string& method) {
    for (auto* b : rt.find_all<engine::button>())
        if (b->can_press() && (binds(b->click, method) || binds(b->down, method))) return b;
    return nullptr;
}

// Sends a whole tap, down, up and press, because find_bound accepts a handler from either list.
// Returns false, with nothing sent, when no such button can be pressed now.
bool input_actions::press_bound(engine::runtime& rt, const std::string& method) {
    engine::button* b = find_bound(rt, method);
    if (!b) return false;
    b->pointer_down();
    b->pointer_up();
    b->press();
    return true;
}

bool input_actions::press_bound(engine::runtime& rt, front_end::action a) {
    return press_bound(rt, front_end::handler(a));
}

bool input_actions::pause_level(engine::runtime& rt) { return front_end::pause_level(rt); }

// A time scale of zero counts as a menu even with a vehicle present, so the pause panel gets focus
// movement instead of driving controls.
bool input_actions::menu_mode(engine::runtime& rt) const { return rt.time_scale() <= 0 || !player_vehicle(rt); }

// Drops the run's pointers without calling anything through them, unlike release_all, which still
// sends the horn button its release. The -1 makes the next take_rumble record the totals without
// reporting a rumble.
void input_actions::forget_run() {
    horn_ = nullptr;
    ui_ = nullptr;
    focus_ = nullptr;
    held_.clear();
    key_steer_ = button_steer_ = 0;
    driving_input_ = false;
    dragging_ = false;
    vibrations_seen_ = -1;
}

void input_actions::release_all(engine::runtime& rt) {
    if (horn_ && horn_->can_press()) horn_->pointer_up();
    horn_ = nullptr;
    held_.clear();
    pad_steer_ = pad_throttle_ = pad_brake_ = 0;
    pad_look_x_ = pad_look_y_ = 0;
    right_held_ = view_drag_ = false;
    dragging_ = false;
    // The vehicle is written to only if input from here was driving it; otherwise its on-screen
    // pedals would be overruled. The steering goes back through the mode switch when there is one,
    // the same way apply sent it.
    if (auto* v = player_vehicle(rt); v && (driving_input_ || steer_input_)) {
        v->throttle = 0;
        v->brake = 0;
        if (auto* sw = mode_switch(rt, v))
            sw->set_steer_input(sw->scheme(), 0.0f);
        else
            v->steer = 0;
    }
    driving_input_ = steer_input_ = false;
}

// [SECTION] Keys by name and pad buttons, the menu focus

void input_actions::key(action a, bool down, engine::runtime& rt, client_requests& out) {
    // Only presses are stopped: a release still goes through, to clear held_ and let the horn up.
    if (down && !client_action(a) && advert_covers(rt)) return;
    if (down)
        held_.insert(a);
    else
        held_.erase(a);
    if (a == action::horn) {
        if (down) {
            // The horn lasts as long as the key, so down and up are sent apart. The button is
            // remembered so that the release reaches the one that was pressed, and a repeated
            // press while horn_ is set does nothing.
            if (!horn_ && (horn_ = find_bound(rt, front_end::handler(front_end::action::horn)))) horn_->pointer_down();
        } else if (horn_) {
            horn_->pointer_up();
            horn_ = nullptr;
        }
        return;
    }
    // The rest act once, on the press. Held steering and pedals need no more than the held_ update
    // above.
    if (!down) return;
    switch (a) {
        case action::pause:
            // The same key takes the player back out of the pause panel.
            if (press_bound(rt, front_end::action::resume)) return;
            // The game's own pause button comes first; the level is paused directly only when no
            // such button can be pressed.
            if (!press_bound(rt, front_end::action::pause)) pause_level(rt);
            return;
        case action::help:
            out.toggle_help = true;
            return;
        case action::fullscreen:
            out.toggle_fullscreen = true;
            return;
        case action::screenshot:
            out.screenshot = true;
            return;
        case action::captions:
            out.toggle_captions = true;
            return;
        case action::brake:
            // This only presses the brake sound's button. The braking itself comes from held_ in
            // apply.
            press_bound(rt, front_end::action::brake_sound);
            return;
        default:
            break;
    }
    if (auto g = game_action(a)) press_bound(rt, *g);
}

void input_actions::move_focus(engine::runtime& rt, int dir) {
    // Only what a tap could reach: not the buttons under the pause panel's backdrop.
    std::vector<engine::button*> list;
    // ui_ is set by apply, so before its first call any pressable button is accepted.
    for (auto* b : rt.find_all<engine::button>())
        if (b->can_press() && (!ui_ || ui_->reachable(b))) list.push_back(b);
    if (list.empty()) {
        focus_ = nullptr;
        return;
    }
    auto it = std::find(list.begin(), list.end(), focus_);
    // With nothing focused, forward starts at -1 to land on the first button and backward at 0 to
    // land on the last: of five, (0 - 1 + 5) % 5 = 4. Adding the size keeps the left side of %
    // from going negative.
    int i = it == list.end() ? (dir > 0 ? -1 : 0) : int(it - list.begin());
    i = (i + dir + int(list.size())) % int(list.size());
    focus_ = list[std::size_t(i)];
}

void input_actions::pad(pad_button b, bool down, engine::runtime& rt) {
    if (down && advert_covers(rt)) return;
    if (menu_mode(rt)) {
        if (!down) return;
        if (b == pad_button::dpad_down || b == pad_button::dpad_right)
            move_focus(rt, 1);
        else if (b == pad_button::dpad_up || b == pad_button::dpad_left)
            move_focus(rt, -1);
        else if (b == pad_button::a && focus_) {
            // The focused button may have been destroyed since it was chosen, so its address is
            // looked for among the present buttons before anything is called on it.
            bool live = false;
            for (auto* c : rt.find_all<engine::button>()) live = live || c == focus_;
            if (live && focus_->can_press()) {
                // The local copy keeps all three calls on one button even if a handler changes
                // focus_.
                engine::button* f = focus_;
                f->pointer_down();
                f->pointer_up();
                f->press();
            }
        } else if (b == pad_button::start) {
            client_requests ignored;
            key(action::pause, true, rt, ignored);
        }
        return;
    }
    // None of the actions mapped below sets a window request, so this object is only there to
    // satisfy key().
    client_requests ignored;
    // Passes releases on as well as presses, because the horn on A has to be let up.
    auto as_key = [&](action a) { key(a, down, rt, ignored); };
    switch (b) {
        case pad_button::a:
            as_key(action::horn);
            break;
        case pad_button::b:
            as_key(action::camera);
            break;
        case pad_button::x:
            as_key(action::engine);
            break;
        case pad_button::y:
            as_key(action::brake_sound);
            break;
        case pad_button::dpad_up:
            as_key(action::forward);
            break;
        case pad_button::dpad_down:
            as_key(action::reverse);
            break;
        case pad_button::dpad_left:
            as_key(action::seat_belt);
            break;
        case pad_button::dpad_right:
            as_key(action::announcement);
            break;
        case pad_button::left_shoulder:
            as_key(action::left_indicator);
            break;
        case pad_button::right_shoulder:
            as_key(action::right_indicator);
            break;
        case pad_button::left_stick:
            as_key(action::headlights);
            break;
        case pad_button::right_stick:
            as_key(action::mirror);
            break;
        case pad_button::back:
            as_key(action::control_scheme);
            break;
        case pad_button::start:
            as_key(action::pause);
            break;
    }
}

void input_actions::key_event(const std::string& name, bool down, bool alt, bool shift, engine::runtime& rt,
                              client_requests& out) {
    // Tested before the menu and the bindings, so that Alt+Return does not also press the focused
    // button.
    if (down && name == "Return" && alt) {
        out.toggle_fullscreen = true;
        return;
    }
    if (down && menu_mode(rt) && name == "Tab") {
        move_focus(rt, shift ? -1 : 1);
        return;
    }
    // Goes through the pad's A button to share its check that the focused button still exists.
    // Without a focus, Return falls through to whatever it is bound to.
    if (down && menu_mode(rt) && focus_ && (name == "Return" || name == "Keypad Enter")) {
        pad(pad_button::a, true, rt);
        return;
    }
    // A key may be bound to several actions, and they are run in turn.
    for (action a : bindings_.actions_for(name)) key(a, down, rt, out);
}

// [SECTION] Rumble

input_actions::rumble input_actions::take_rumble(engine::runtime& rt) {
    // The phone's vibration and the haptics package's patterns.
    int heavy = rt.dev().vibrations(), light = 0;
    for (auto* h : rt.find_all<platform::haptics_player>()) {
        heavy += h->heavy_impacts();
        light += h->selections();
    }
    rumble r = rumble::none;
    // The counts are running totals, so a rumble is a rise since the last call: from 3 to 5 gives
    // one heavy, not two. With -1 there is nothing to compare with yet. Heavy wins when both rose,
    // and the light one is not reported later, since both totals are stored.
    if (vibrations_seen_ >= 0 && heavy > vibrations_seen_)
        r = rumble::heavy;
    else if (vibrations_seen_ >= 0 && light > selections_seen_)
        r = rumble::light;
    vibrations_seen_ = heavy;
    selections_seen_ = light;
    return r;
}

// [SECTION] The view drag (look)

void input_actions::look(engine::runtime& rt, const ui_layer& ui, const pointer_input& p, float dt) {
    // A left press on the bare picture starts a view drag; on any UI element it does not.
    if (p.down && !was_down_) {
        // Assumed to be a view drag until an element is found under the pointer. This is decided
        // at the press alone, so a drag begun on the picture may cross the UI.
        view_drag_ = true;
        for (const auto& el : ui.layout())
            if (el.rect.contains(p.position)) view_drag_ = false;
        // Starting from the press position makes the first frame's movement zero instead of a jump
        // from where the last drag ended.
        last_pointer_ = p.position;
    }
    if (!p.down) view_drag_ = false;
    was_down_ = p.down;
    // Taken and cleared at once, so that movement stored there turns the view one time only.
    glm::vec2 drag = look_drag_;
    look_drag_ = glm::vec2(0.0f);
    if (view_drag_) {
        drag += p.position - last_pointer_;
        last_pointer_ = p.position;
    }
    // The stick turns the view at up to 150 degrees a second, as a drag of that many pixels.
    const glm::vec2 stick = glm::vec2(pad_look_x_, pad_look_y_) * (150.0f / 0.3f) * dt;
    const bool held = right_held_ || view_drag_ || pad_look_x_ != 0.0f || pad_look_y_ != 0.0f;
    drag += stick;
    platform::follow_camera* outside = nullptr;
    platform::cab_look* cab = nullptr;
    for (auto* c : rt.find_all<platform::follow_camera>())
        if (c->active_and_enabled()) outside = c;
    for (auto* c : rt.find_all<platform::cab_look>())
        if (c->active_and_enabled()) cab = c;
    if (held) {
        // A full stick amounts to 500 pixels a second: 500 * 0.3 = 150 degrees sideways and 100
        // vertically outside, 100 and 75 in the cab. The cab also takes the vertical movement with
        // the opposite sign.
        if (outside) outside->orbit(drag.x * 0.3f, drag.y * 0.2f);
        if (cab) cab->look(drag.x * 0.2f, -drag.y * 0.15f);
    } else if (looking_) {
        // looking_ still holds the last frame's state, so the release is sent once, on the frame
        // the view is let go.
        if (outside) outside->release();
        if (cab) cab->release();
    }
    looking_ = held;
}

// [SECTION] Once a frame: steering, pedals and the schemes' controls (apply)

void input_actions::apply(engine::runtime& rt, const ui_layer& ui, const pointer_input& p, glm::vec2 screen,
                          double real_dt) {
    // Kept beyond this call for move_focus, which runs on key and pad events; the layer must
    // therefore outlive its use there or be dropped through forget_run.
    ui_ = &ui;
    // What was held when the advert came up is let go, as a touch the advert takes.
    if (advert_covers(rt)) {
        release_all(rt);
        return;
    }
    if (!menu_mode(rt)) look(rt, ui, p, float(real_dt));
    if (menu_mode(rt)) {
        if (focus_) {
            bool live = false;
            // The focus pointer is only compared, as its button may be gone; can_press is asked of
            // the button just found.
            for (auto* c : rt.find_all<engine::button>()) live = live || (c == focus_ && c->can_press());
            if (!live) focus_ = nullptr;
        }
    } else {
        focus_ = nullptr;
    }
    platform::vehicle_controller* v = player_vehicle(rt);
    if (!v) {
        driving_input_ = false;
        return;
    }
    platform::control_mode_switch* sw = mode_switch(rt, v);
    const int scheme = sw ? sw->scheme() : -1;

    v->steering_help = steering_help_;
    const float dt = float(real_dt);
    // Left and right held together cancel to 0. key_steer_ carries the position reached from one
    // frame to the next.
    const float target =
        (held_.count(action::steer_right) ? 1.0f : 0.0f) - (held_.count(action::steer_left) ? 1.0f : 0.0f);
    key_steer_ = platform::follow_key_steer(key_steer_, target, dt, v->steer_seconds);

    // The selected scheme's own on-screen control.
    float pointer_steer = 0.0f;
    bool pointer_steering = false;
    float button_target = 0.0f;
    if (sw) {
        // Stays null for a scheme without a control handled here, such as tilt, which skips the
        // search and the drag below.
        const std::vector<engine::object*>* controls = nullptr;
        if (scheme == platform::control_mode_switch::touch_buttons)
            controls = &sw->touch_controls;
        else if (scheme == platform::control_mode_switch::steering_wheel)
            controls = &sw->wheel_controls;
        else if (scheme == platform::control_mode_switch::joystick)
            controls = &sw->joystick_controls;
        const ui_layer::element* hit = nullptr;
        // Elements with a button of their own are left out, so pressing one does not grab the
        // wheel or stick. If several match, the last in the layout wins.
        if (controls && p.down)
            for (auto& el : ui.layout())
                if (under(el.obj, *controls) && el.rect.contains(p.position) &&
                    !el.obj->get_component<engine::button>())
                    hit = &el;
        if (controls && p.down && scheme == platform::control_mode_switch::touch_buttons) {
            for (auto& el : ui.layout())
                if (under(el.obj, *controls) && el.rect.contains(p.position)) {
                    // The direction comes from the names of the element and its parents; "left" is
                    // tried first and so wins if both words occur.
                    if (name_has(el.obj, "left"))
                        button_target = -1;
                    else if (name_has(el.obj, "right"))
                        button_target = 1;
                }
        } else if (hit || (dragging_ && p.down)) {
            // The rectangle is fixed at the grab, so a drag goes on around the same centre after
            // the pointer leaves the control.
            if (hit && !dragging_) drag_rect_ = hit->rect;
            const screen_rect& last = drag_rect_;
            const glm::vec2 d = p.position - last.centre();
            if (scheme == platform::control_mode_switch::steering_wheel) {
                // Zero when d points along negative y, growing toward positive x: d = (1, 0) gives
                // about 1.57.
                const float ang = std::atan2(d.x, -d.y);
                if (!dragging_) wheel_start_angle_ = ang;
                // Turn since the grab, brought into half a circle either way so that crossing the
                // seam causes no jump: from 3.0 to -3.0 is -6.0, which becomes 0.28.
                float turn = ang - wheel_start_angle_;
                while (turn > 3.14159f) turn -= 6.28318f;
                while (turn < -3.14159f) turn += 6.28318f;
                pointer_steer = platform::shape_direct_steer(turn / 2.0f, sensitivity_);
            } else {
                // Half the control's width is full deflection: on one 200 wide, 50 right of centre
                // gives 0.5 before shaping. The lower bound of 1 avoids dividing by zero.
                pointer_steer = platform::shape_direct_steer(d.x / std::max(last.size().x * 0.5f, 1.0f), sensitivity_);
            }
            pointer_steering = dragging_ = true;
        }
        // Ends the grab, so the next one takes a new rectangle and start angle.
        if (!p.down) dragging_ = false;
        if (scheme == platform::control_mode_switch::tilt) {
            // Without a sensor the pointer's sideways position stands in: on a screen 1000 wide, x
            // = 675 gives 175 / 350 = 0.5. A negative x gives 0, where the formula would give full
            // left.
            const float t = has_tilt_sensor_
                                ? tilt_
                                : (p.position.x >= 0
                                       ? std::clamp((p.position.x - screen.x * 0.5f) / (screen.x * 0.35f), -1.0f, 1.0f)
                                       : 0.0f);
            // Tilts under 0.05 count as level. pointer_steering is set even then, so in this
            // scheme the steering is written on every frame that gets here, zero included.
            pointer_steer = std::fabs(t) < 0.05f ? 0.0f : platform::shape_direct_steer(t, sensitivity_);
            pointer_steering = true;
        }
    }
    // The touch buttons move the wheels as the keys do, and run back when let go.
    button_steer_ = platform::follow_key_steer(button_steer_, button_target, dt, v->steer_seconds);
    // Still true after the button is let go, until button_steer_ has run back to 0.
    if (button_target != 0.0f || button_steer_ != 0.0f) {
        pointer_steer = button_steer_;
        pointer_steering = true;
    }

    // The sources are not added up; the one furthest from centre wins. Keys at 0.4 and a stick at
    // -0.7 steer -0.7, and on a tie the earlier source stays.
    float steer = key_steer_;
    const float stick = platform::shape_direct_steer(pad_steer_, sensitivity_);
    if (std::fabs(stick) > std::fabs(steer)) steer = stick;
    if (pointer_steering && std::fabs(pointer_steer) > std::fabs(steer)) steer = pointer_steer;
    // A key counts as a fully pressed trigger, so the larger value is taken and holding both gives
    // no more than either.
    const float accelerate = std::max(held_.count(action::throttle) ? 1.0f : 0.0f, pad_throttle_);
    const float slow = std::max(held_.count(action::brake) ? 1.0f : 0.0f, pad_brake_);
    // In REV the vehicle drives backward on its brake input and brakes on its throttle
    // (the on-screen brake pedal is the one shown then): the keys keep their meaning.
    const float throttle = v->reverse_allowed ? slow : accelerate;
    const float brake = v->reverse_allowed ? accelerate : slow;

    // Leave the vehicle to its on-screen pedals when nothing here is held, and write a
    // zero once when a key or trigger lets go.
    const bool steering = steer != 0.0f || pointer_steering;
    if (steering || steer_input_) {
        if (sw)
            sw->set_steer_input(scheme, steer);
        else
            v->steer = steer;
    }
    steer_input_ = steering;
    const bool pedals = throttle > 0.0f || brake > 0.0f;
    // A throttle tap writes its value while held, then 0 on the frame after release because
    // driving_input_ is still set, and nothing from then on.
    if (pedals || driving_input_) {
        v->throttle = throttle;
        v->brake = brake;
    }
    driving_input_ = pedals;
}

}  // namespace desktop
