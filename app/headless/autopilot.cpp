// The autopilot's driver: the steering and speed laws, and the drive of one level along
// its route as a player would, with the buttons a player presses (start, belt, direction,
// toll, door). The runner that plays levels through the menus is autoplay.cpp.
//
// Index
//   steering and speed laws   pure pursuit, the approach speed
//   the driver                set-up from the level's route, frame(), step(), drive()
#include "app/headless/autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <typeindex>

#include "engine/button.h"
#include "engine/object.h"
#include "engine/rigid_body.h"
#include "engine/runtime.h"
#include "engine/type_registry.h"
#include "platform/spline_follower.h"
#include "platform/vehicle_controller.h"
#include "platform/waypoint_follower.h"

namespace headless {

namespace {

constexpr float kmh = 1.0f / 3.6f;
// Planned braking: gentle enough for a full bus, well inside what the brakes give.
constexpr float plan_deceleration = 1.0f;
// Sideways acceleration the autopilot allows itself in a bend.
constexpr float bend_acceleration = 1.6f;
// Slowest speed that still gets the bus to a stop point.
constexpr float creep_speed = 0.8f;
constexpr float standstill = 0.3f;  // m/s
// The barriers of a crossing take this long to lift once the train has gone.
constexpr double barrier_lift = 2.0;
constexpr double stuck_limit = 30.0;    // game seconds standing for no reason
constexpr double blocked_limit = 90.0;  // game seconds behind a car that does not move on
// Half the bus, half a car and a margin: how far ahead a car's centre must stay.
constexpr float traffic_gap = 11.0f;

glm::vec3 flat(glm::vec3 v) { return {v.x, 0.0f, v.z}; }

bool shown(const engine::object* o) { return o && !o->destroyed() && o->active_in_hierarchy(); }

}  // namespace

// ---- steering and speed laws -----------------------------------------------------------------

float pursuit_steer(float lateral, float ahead, float wheelbase, float max_steer_degrees) {
    const float d2 = lateral * lateral + ahead * ahead;
    if (d2 < 1e-6f || max_steer_degrees <= 0.0f) return 0.0f;
    // Pure pursuit: the circle through the vehicle and the target has curvature 2x/d².
    // Behind the vehicle the same circle is followed backwards, with the same lock.
    const float curvature = 2.0f * lateral / d2;
    const float angle = std::atan(wheelbase * curvature);
    return std::clamp(angle / glm::radians(max_steer_degrees), -1.0f, 1.0f);
}

float approach_speed(float end_speed, float distance, float deceleration) {
    return std::sqrt(end_speed * end_speed + 2.0f * deceleration * std::max(0.0f, distance));
}

// ---- the driver --------------------------------------------------------------------------------

autopilot::autopilot(engine::runtime& rt) : rt_(rt) {
    in_level_ = front_end::level_running(rt_);
    car_ = front_end::level_vehicle(rt_);
    if (!car_) return;
    body_ = &car_->owner();
    for (const auto& rp : front_end::level_route(rt_)) {
        point p;
        p.at = flat(rp.at);
        p.speed = rp.speed_kmh * kmh;
        p.reverse = rp.reverse;
        p.hold_while = rp.hold_while;
        points_.push_back(p);
    }
    has_route_ = !points_.empty();
    if (!has_route_) return;
    from_ = flat(body_->position());
}

bool autopilot::completed() const { return in_level_ && front_end::level_completed(rt_); }

bool autopilot::failed() const { return in_level_ && front_end::level_failed(rt_); }

int autopilot::chances_left() const { return in_level_ ? front_end::chances_left(rt_) : 0; }

bool autopilot::frozen() const {
    auto* b = car_ ? car_->body() : nullptr;
    return b && b->is_kinematic();
}

void autopilot::note(const std::string& what) const {
    if (!trace_) return;
    const glm::vec3 p = body_->position();
    char head[96];
    std::snprintf(head, sizeof head, "  %7.2f s  (%7.1f %7.1f)  %5.1f km/h  ", clock_, p.x, p.z, car_->speed_kmh());
    *trace_ << head << what << "\n";
}

void autopilot::press(engine::button* b, const char* what) {
    if (!b || !b->can_press()) return;
    note(std::string("press ") + what);
    b->press();
}

engine::button* autopilot::button_for(std::string_view method) const {
    for (auto* b : buttons_)
        for (auto& h : b->click)
            if (h.target && h.method == method) return b;
    return nullptr;
}

void autopilot::frame() {
    if (!has_route_) return;
    // Objects go at the end of a frame, so the lists are made afresh before each one.
    // Matched by registered type, not by cast: this runs over every live component.
    static const engine::type_info_entry* const waypoint =
        engine::type_registry::instance().find(std::type_index(typeid(platform::waypoint_follower)));
    static const engine::type_info_entry* const spline =
        engine::type_registry::instance().find(std::type_index(typeid(platform::spline_follower)));
    static const engine::type_info_entry* const button_type =
        engine::type_registry::instance().find(std::type_index(typeid(engine::button)));
    traffic_.clear();
    buttons_.clear();
    for (auto* c : rt_.live_components()) {
        if (c->destroyed()) continue;
        if (c->type() == button_type) {
            auto* b = static_cast<engine::button*>(c);
            if (b->can_press()) buttons_.push_back(b);
        } else if ((c->type() == waypoint || c->type() == spline) && c->active_and_enabled()) {
            traffic_.push_back(&c->owner());
        }
    }
    // START and STOP share their binding; only the one for the engine's state is shown.
    if (!start_pressed_ && !car_->engine_running)
        if (auto* b = button_for(front_end::handler(front_end::action::start_engine))) {
            start_pressed_ = true;
            press(b, "start");
        }
    if (car_->engine_running && !belt_pressed_)
        if (auto* b = button_for(front_end::handler(front_end::action::seat_belt))) {
            belt_pressed_ = true;
            press(b, "seat belt");
        }
    if (front_end::toll_waiting(rt_)) {
        if (clock_ - last_pay_ > 1.0) {
            last_pay_ = clock_;
            press(button_for(front_end::handler(front_end::action::pay_toll)), "toll: pay");
        }
        return;
    }
    // The door button only means something at the stop of a pick level, with the bus held.
    if (front_end::chosen_level().mode == 1 && frozen())
        press(button_for(front_end::handler(front_end::action::open_door)), "door");
}

void autopilot::step(double dt) {
    if (!has_route_) return;
    clock_ += dt;
    drive();
    // A line every ten seconds, so that a drive that goes wrong shows where and how.
    if (trace_ && std::floor(clock_ / 10.0) != std::floor((clock_ - dt) / 10.0)) {
        const char* state = frozen() ? "held" : holding() ? "waiting" : car_->reverse_allowed ? "backing" : "driving";
        note(std::string(state) + " toward point " + std::to_string(next_ + 1) + ", steer " +
             std::to_string(car_->steer).substr(0, 5) + ", throttle " + std::to_string(car_->throttle).substr(0, 4) +
             ", brake " + std::to_string(car_->brake).substr(0, 4));
    }
}

bool autopilot::holding() const {
    if (next_ >= points_.size()) return false;
    const point& p = points_[next_];
    if (!p.hold_while) return false;
    if (shown(p.hold_while)) return true;
    return hold_clear_ >= 0.0 && clock_ - hold_clear_ < barrier_lift;
}

void autopilot::set_reverse(bool on) {
    // The cab's REV and FWD buttons: they also switch the beeper and the pedals.
    engine::button* b = button_for(front_end::handler(on ? front_end::action::reverse : front_end::action::forward));
    if (!b) {
        if (trouble_.empty())
            trouble_ = std::string("no ") + (on ? "REV" : "FWD") + " button shown to change direction";
        return;
    }
    press(b, on ? "reverse" : "forward");
}

const engine::object* autopilot::keep_gap(glm::vec3 pos, glm::vec3 way, glm::vec3 right, float& want) const {
    const engine::object* nearest = nullptr;
    float nearest_ahead = 1e30f;
    for (const auto* o : traffic_) {
        if (o->destroyed() || !o->active_in_hierarchy() || o == body_) continue;
        const glm::vec3 d = flat(o->position()) - pos;
        const float ahead = glm::dot(d, way);
        if (ahead <= 0.0f || ahead > 60.0f || std::fabs(glm::dot(d, right)) > 2.8f) continue;
        if (ahead < nearest_ahead) {
            nearest_ahead = ahead;
            nearest = o;
        }
    }
    if (!nearest) return nullptr;
    const float room = nearest_ahead - traffic_gap;
    want = std::min(want, room < 0.5f ? 0.0f : approach_speed(0.0f, room, 1.5f * plan_deceleration));
    return nearest;
}

void autopilot::rejoin(glm::vec3 pos, glm::vec3 fwd) {
    // Carry on along the leg nearest to where the vehicle now stands, of those that run
    // the way it faces (backed-up legs the other way).
    std::size_t best = next_;
    float best_d = 1e30f;
    for (std::size_t k = 1; k < points_.size(); ++k) {
        const glm::vec3 a = points_[k - 1].at, leg = points_[k].at - a;
        const float len2 = glm::dot(leg, leg);
        if (len2 < 1e-6f) continue;
        const float facing = glm::dot(leg, fwd) * (points_[k].reverse ? -1.0f : 1.0f);
        if (facing <= 0.0f) continue;
        const float t = std::clamp(glm::dot(pos - a, leg) / len2, 0.0f, 1.0f);
        const float d = glm::length(pos - (a + leg * t));
        if (d < best_d) {
            best_d = d;
            best = k;
        }
    }
    ++relocations_;
    if (best_d > 1e29f) return;
    next_ = best;
    from_ = points_[best - 1].at;
    hold_seen_ = false;
    hold_clear_ = -1.0;
    note("relocated by the level; on toward point " + std::to_string(next_ + 1));
}

void autopilot::advance_points(glm::vec3 pos) {
    while (next_ + 1 < points_.size()) {
        const point& p = points_[next_];
        const bool turn_about = points_[next_ + 1].reverse != p.reverse;
        if (p.hold_while) {
            if (shown(p.hold_while)) {
                if (!hold_seen_) note("point " + std::to_string(next_ + 1) + ": waiting for " + p.hold_while->name());
                hold_seen_ = true;
                hold_clear_ = -1.0;
            } else if (hold_seen_ && hold_clear_ < 0.0) {
                hold_clear_ = clock_;
            }
        }
        const glm::vec3 leg = p.at - from_;
        const float len2 = glm::dot(leg, leg);
        const float t = len2 > 1e-6f ? glm::dot(pos - from_, leg) / len2 : 1.0f;
        const float reach = turn_about ? 1.0f : 2.5f;
        if (t < 1.0f && glm::length(pos - p.at) > reach) return;
        if (holding()) return;
        from_ = p.at;
        ++next_;
        note("point " + std::to_string(next_) + " reached");
        hold_seen_ = false;
        hold_clear_ = -1.0;
    }
}

glm::vec3 autopilot::lookahead(glm::vec3 pos, float distance) const {
    // From the vehicle's place on its leg, `distance` further along the route; past a
    // point where the route turns about (or its end) the last leg is carried on straight.
    glm::vec3 cur = from_;
    {
        const glm::vec3 leg = points_[next_].at - from_;
        const float len2 = glm::dot(leg, leg);
        if (len2 > 1e-6f) cur = from_ + leg * std::clamp(glm::dot(pos - from_, leg) / len2, 0.0f, 1.0f);
    }
    glm::vec3 dir = points_[next_].at - from_;
    float left = distance;
    for (std::size_t k = next_; k < points_.size(); ++k) {
        const glm::vec3 seg = points_[k].at - cur;
        const float len = glm::length(seg);
        if (len > 1e-4f) dir = seg / len;
        if (left <= len) return cur + dir * left;
        left -= len;
        cur = points_[k].at;
        if (k + 1 >= points_.size() || points_[k + 1].reverse != points_[k].reverse) break;
    }
    const float dl = glm::length(dir);
    return dl > 1e-4f ? cur + dir / dl * left : cur;
}

float autopilot::wanted_speed(glm::vec3 pos) {
    // The speed of the leg, lowered so that every slower point ahead (and every stop: a
    // held crossing, a turn-about, the end) is reached at its own speed.
    float want = points_[next_].speed;
    glm::vec3 cur = pos;
    float along = 0.0f;
    for (std::size_t k = next_; k < points_.size() && along < 250.0f; ++k) {
        along += glm::length(points_[k].at - cur);
        cur = points_[k].at;
        const bool last = k + 1 >= points_.size();
        const bool turn_about = !last && points_[k + 1].reverse != points_[k].reverse;
        const bool hold = k == next_ ? holding() : shown(points_[k].hold_while);
        if (last || turn_about || hold) {
            const float stop_at = last ? 0.0f : 0.5f;
            float v = approach_speed(0.0f, along - stop_at, plan_deceleration);
            if (along > stop_at + 0.3f)
                v = std::max(v, std::min(creep_speed, want));
            else
                v = 0.0f;
            want = std::min(want, v);
            break;
        }
        want = std::min(want, approach_speed(points_[k].speed, along, plan_deceleration));
    }
    return want;
}

void autopilot::drive() {
    auto& car = *car_;
    if (!car.engine_running || frozen()) {
        car.throttle = car.brake = car.steer = 0.0f;
        still_since_ = clock_;
        return;
    }
    const glm::vec3 pos = flat(body_->position());
    const glm::quat rot = body_->rotation();
    glm::vec3 fwd = flat(rot * glm::vec3(0, 0, 1));
    glm::vec3 right = flat(rot * glm::vec3(1, 0, 0));
    if (glm::length(fwd) > 1e-4f) fwd = glm::normalize(fwd);
    if (glm::length(right) > 1e-4f) right = glm::normalize(right);

    // No bus covers this in one physics step: the level relocated it.
    if (have_last_pos_ && glm::length(pos - last_pos_) > 8.0f) rejoin(pos, fwd);
    last_pos_ = pos;
    have_last_pos_ = true;
    advance_points(pos);
    const point& target = points_[next_];

    const bool backward = car.reverse_allowed;
    const float v = car.forward_speed() * (backward ? -1.0f : 1.0f);  // along the way we go
    const float speed = std::fabs(v);

    // Steering: pure pursuit on a point ahead along the route, nearer when backing up.
    const float reach = backward ? 5.0f + speed : std::clamp(6.0f + 1.6f * speed, 7.0f, 22.0f);
    const glm::vec3 aim = lookahead(pos, reach) - pos;
    const float lateral = glm::dot(aim, right), ahead = glm::dot(aim, fwd);
    car.steer = pursuit_steer(lateral, ahead, car.wheelbase, car.steer_limit_degrees());

    float want = wanted_speed(pos);
    const float d2 = lateral * lateral + ahead * ahead;
    if (d2 > 1e-3f) {
        const float curvature = std::fabs(2.0f * lateral / d2);
        if (curvature > 1e-3f)
            want = std::min(want, std::max(creep_speed * 2.0f, std::sqrt(bend_acceleration / curvature)));
    }
    const bool at_end = next_ + 1 >= points_.size() && want <= 0.0f;
    const engine::object* ahead_car = keep_gap(pos, backward ? -fwd : fwd, right, want);
    if (target.reverse != backward) {
        want = 0.0f;
        if (speed < standstill) set_reverse(target.reverse);
    }

    // Speed: `go` pushes the way we drive, `stop` holds it back. Backing up, the brake
    // pedal drives backward and the gas pedal brakes.
    float go = 0.0f, stop = 0.0f;
    const float err = want - v;
    if (want <= 0.0f && speed < standstill) {
        stop = backward ? 0.0f : 1.0f;
    } else if (err > 0.15f) {
        go = std::clamp(0.2f + 0.35f * err, 0.0f, 1.0f);
    } else if (err < -0.4f) {
        stop = std::clamp(0.15f + 0.3f * -err, 0.0f, 1.0f);
    }
    car.throttle = backward ? stop : go;
    car.brake = backward ? go : stop;

    // Standing still when the route wants the bus moving (or at its end with nothing
    // happening) means the route does not work here.
    const bool waiting = holding() || target.reverse != backward;
    if (!ahead_car) {
        blocked_since_ = -1.0;
    } else if (blocked_since_ < 0.0) {
        blocked_since_ = clock_;
        note("keeping behind " + ahead_car->name());
    } else if (clock_ - blocked_since_ > blocked_limit && trouble_.empty()) {
        trouble_ = "held up behind " + ahead_car->name() + " before route point " + std::to_string(next_ + 1);
    }
    if (speed > standstill || waiting || ahead_car) {
        still_since_ = clock_;
    } else if (clock_ - still_since_ > stuck_limit && trouble_.empty()) {
        trouble_ = at_end ? "stopped at the end of the route, the level did not end"
                          : "stuck before route point " + std::to_string(next_ + 1);
    }
}

}  // namespace headless
