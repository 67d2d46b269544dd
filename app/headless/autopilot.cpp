// The autopilot and `heavyroute --autoplay`: one run of the game from its start-up scene,
// levels chosen through the menu's buttons and gone on to with the completion panel's,
// each driven along its route until its completion panel shows, the level fails, the
// autopilot finds itself stuck, or the game-time budget runs out.
#include "app/headless/autopilot.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>

#include <glm/gtc/quaternion.hpp>

#include "app/headless/autopilot_route.h"
#include "app/headless/scenario.h"
#include "app/headless/scratch_folder.h"
#include "engine/button.h"
#include "engine/device.h"
#include "engine/diagnostic_log.h"
#include "engine/object.h"
#include "engine/rigid_body.h"
#include "engine/runtime.h"
#include "engine/settings_store.h"
#include "engine/type_registry.h"
#include "game/flow/mainmanu.h"
#include "game/level/gameplay.h"
#include "game/world/toool.h"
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
constexpr double stuck_limit = 30.0;  // game seconds standing for no reason
constexpr double blocked_limit = 90.0;  // game seconds behind a car that does not move on
// Half the bus, half a car and a margin: how far ahead a car's centre must stay.
constexpr float traffic_gap = 11.0f;
// Headless frames: sixteen physics steps each, near the longest frame the runtime takes.
// The autopilot steers every step; only its button presses and the level's timed waits
// go by frames, and a third of a second more at a toll or a door changes nothing.
constexpr double frame_dt = 0.32;

glm::vec3 flat(glm::vec3 v) { return {v.x, 0.0f, v.z}; }

engine::object* level_group(const gameplay& g, int mode, int level) {
    static engine::object* gameplay::* const pick[] = {
        &gameplay::pk_level1, &gameplay::pk_level2, &gameplay::pk_level3, &gameplay::pk_level4, &gameplay::pk_level5,
        &gameplay::pk_level6, &gameplay::pk_level7, &gameplay::pk_level8, &gameplay::pk_level9, &gameplay::pk_level10};
    static engine::object* gameplay::* const parking[] = {
        &gameplay::pr_level1, &gameplay::pr_level2, &gameplay::pr_level3, &gameplay::pr_level4, &gameplay::pr_level5,
        &gameplay::pr_level6, &gameplay::pr_level7, &gameplay::pr_level8, &gameplay::pr_level9, &gameplay::pr_level10};
    if (level < 1 || level > 10) return nullptr;
    return g.*(mode == 1 ? pick : parking)[level - 1];
}

bool shown(const engine::object* o) { return o && !o->destroyed() && o->active_in_hierarchy(); }

}  // namespace

// ---- level choice -------------------------------------------------------------------------

std::string level_choice::name() const { return (mode == 1 ? "pick " : "parking ") + std::to_string(level); }

std::vector<level_choice> parse_level_choice(const std::vector<std::string>& words) {
    std::vector<level_choice> out;
    auto all_of = [&](int mode) {
        for (int l = 1; l <= 10; ++l) out.push_back({mode, l});
    };
    if (words.size() == 1 && words[0] == "all") {
        all_of(1);
        all_of(2);
        return out;
    }
    if (words.empty() || words.size() > 2) return {};
    int mode = 0;
    if (words[0] == "pick") mode = 1;
    if (words[0] == "parking") mode = 2;
    if (mode == 0) return {};
    if (words.size() == 1) {
        all_of(mode);
        return out;
    }
    char* end = nullptr;
    const long n = std::strtol(words[1].c_str(), &end, 10);
    if (words[1].empty() || *end || n < 1 || n > 10) return {};
    out.push_back({mode, int(n)});
    return out;
}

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
    auto levels = rt_.find_all<gameplay>();
    if (levels.empty()) return;
    level_ = levels.front();
    toll_ = level_->owner().get_component<toool>();
    car_ = level_->strt;
    if (!car_) return;
    body_ = &car_->owner();
    const int mode = mainmanu::formode;
    const int level = mode == 1 ? mainmanu::pk_levelno : mainmanu::pr_levelno;
    engine::object* group = level_group(*level_, mode, level);
    engine::object* holder = group ? group->find_child("route") : nullptr;
    route_ = holder ? holder->get_component<autopilot_route>() : nullptr;
    if (!route_ || route_->points.empty()) {
        route_ = nullptr;
        return;
    }
    for (auto* o : route_->points) {
        point p;
        p.at = flat(o->position());
        const auto* ap = o->get_component<autopilot_point>();
        p.speed = (ap && ap->speed > 0.0f ? ap->speed : route_->speed) * kmh;
        if (ap) {
            p.reverse = ap->reverse;
            p.hold_while = ap->hold_while;
        }
        points_.push_back(p);
    }
    from_ = flat(body_->position());
}

bool autopilot::completed() const {
    return level_ && (shown(level_->pk_cmpltpanel) || shown(level_->pr_cmpltpanel));
}

bool autopilot::failed() const { return level_ && shown(level_->pr_failpanel); }

int autopilot::chances_left() const { return level_ ? level_->fail_count : 0; }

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
    if (!route_) return;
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
        if (auto* b = button_for("startbus")) {
            start_pressed_ = true;
            press(b, "start");
        }
    if (car_->engine_running && !belt_pressed_)
        if (auto* b = button_for("seat")) {
            belt_pressed_ = true;
            press(b, "seat belt");
        }
    if (toll_ && shown(toll_->tool_panel)) {
        if (clock_ - last_pay_ > 1.0) {
            last_pay_ = clock_;
            press(button_for("coin"), "toll: pay");
        }
        return;
    }
    // The door button only means something at the stop of a pick level, with the bus held.
    if (mainmanu::formode == 1 && frozen()) press(button_for("opendoor"), "door");
}

void autopilot::step(double dt) {
    if (!route_) return;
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
    engine::button* b = button_for(on ? "downn" : "upp");
    if (!b) {
        if (trouble_.empty()) trouble_ = std::string("no ") + (on ? "REV" : "FWD") + " button shown to change direction";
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
            if (along > stop_at + 0.3f) v = std::max(v, std::min(creep_speed, want));
            else v = 0.0f;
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
        if (curvature > 1e-3f) want = std::min(want, std::max(creep_speed * 2.0f, std::sqrt(bend_acceleration / curvature)));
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

// ---- the runner --------------------------------------------------------------------------------

engine::button* find_button(const engine::runtime& rt, std::string_view method) {
    static const engine::type_info_entry* const button_type =
        engine::type_registry::instance().find(std::type_index(typeid(engine::button)));
    for (auto* c : rt.live_components()) {
        if (c->destroyed() || c->type() != button_type) continue;
        auto* b = static_cast<engine::button*>(c);
        if (!b->can_press()) continue;
        for (auto& h : b->click)
            if (h.target && h.method == method) return b;
    }
    return nullptr;
}

bool press_button(engine::runtime& rt, std::string_view method, std::ostream* trace) {
    engine::button* b = find_button(rt, method);
    if (!b) return false;
    if (trace) *trace << "  press " << method << " (" << b->owner().name() << ") in " << rt.active_scene() << "\n";
    b->press();
    return true;
}

namespace {

bool garage_shows_bus_1(const engine::runtime& rt) {
    auto menus = rt.find_all<mainmanu>();
    return !menus.empty() && mainmanu::forbus == 1 && shown(menus.front()->t1);
}

}  // namespace

menu_press press_toward_level(engine::runtime& rt, const level_choice& lc, std::ostream* trace) {
    const std::string mode_button = lc.mode == 1 ? "modetopick" : "modetoparking";
    const std::string other_panel_back = lc.mode == 1 ? "parkingtomode" : "picktomode";
    const std::string level_button = (lc.mode == 1 ? "pk_level" : "parking_level") + std::to_string(lc.level);
    if (press_button(rt, level_button, trace)) {
        // A locked level's button takes the press and does nothing.
        auto menus = rt.find_all<mainmanu>();
        return menus.empty() || !shown(menus.front()->loading_panel) ? menu_press::locked : menu_press::level;
    }
    if (press_button(rt, other_panel_back, trace) || press_button(rt, mode_button, trace) ||
        (garage_shows_bus_1(rt) && press_button(rt, "cartomode", trace)) || press_button(rt, "maintocar", trace))
        return menu_press::moved;
    return menu_press::none;
}

std::string store_opened_levels(const std::vector<level_choice>& levels, const std::filesystem::path& data_dir,
                                engine::diagnostic_log& log) {
    engine::settings_store store(data_dir / "store.json", log);
    std::string stored;
    bool seen[3] = {false, false, false};
    for (const auto& lc : levels) {
        if (seen[lc.mode]) continue;
        seen[lc.mode] = true;
        const char* key = lc.mode == 1 ? "levels" : "levelss";
        if (lc.level > 1 && store.read(key) < lc.level) {
            store.write(key, lc.level);
            stored += std::string(stored.empty() ? "" : ", ") + key + " = " + std::to_string(lc.level);
        }
    }
    store.flush();
    return stored;
}

namespace {

struct row {
    std::string level;
    std::string result;  // yes, no, no route
    double game_s = 0.0;
    double real_s = 0.0;
    std::string chances;
    std::string note;
};

void print_row(const row& r) {
    std::printf("%-11s %-9s %9.1f %8.2f  %-7s %s\n", r.level.c_str(), r.result.c_str(), r.game_s, r.real_s,
                r.chances.c_str(), r.note.c_str());
    std::fflush(stdout);
}

// Plays the asked levels as a player at the screen would: one press at a time on what
// is shown, frames going by in between.
class player {
public:
    player(scenario_context& ctx, bool trace) : ctx_(ctx), trace_(trace) {
        ctx_.end_run();
        ctx_.start_run("");
        ctx_.rt().on_before_world_step([this](double dt) {
            if (ap_) ap_->step(dt);
        });
    }
    ~player() {
        // The runtime goes first: its step hook calls into the autopilot.
        ctx_.end_run();
    }

    engine::runtime& rt() { return ctx_.rt(); }

    void tick() {
        rt().frame(frame_dt);
        ctx_.dev().advance(frame_dt);
        if (!rt().last_error().empty()) throw std::runtime_error("scene error: " + rt().last_error());
        if (ctx_.dev().quit_requested()) throw std::runtime_error("the game quit");
    }

    template <class Done>
    bool wait_until(Done done, double budget) {
        const double t0 = rt().game_time();
        while (!done()) {
            if (rt().game_time() - t0 > budget) return false;
            tick();
        }
        return true;
    }

    bool press(std::string_view method) { return press_button(rt(), method, trace_ ? &std::cerr : nullptr); }

    // Presses `method` once it shows (its panel may still be opening), then lets the frame go.
    bool press_when_shown(std::string_view method, double budget = menu_budget) {
        if (!wait_until([&] { return find_button(rt(), method) != nullptr; }, budget)) return false;
        press(method);
        tick();
        return true;
    }

    // From the start-up loader or a level to the main menu's buttons.
    void to_menu() {
        if (rt().active_scene() == "gameplay") {
            // The end panels carry the menu button; while driving it is on the pause panel.
            if (!find_button(rt(), "gametomain") && press("pause")) tick();
            if (!press_when_shown("gametomain", 5.0)) throw std::runtime_error("no menu button in the level");
        }
        if (!wait_until([&] { return rt().active_scene() == "mainmanu"; }, menu_budget))
            throw std::runtime_error("the main menu did not open");
    }

    // Main panel, garage, mode panel, level panel: whatever is shown, the next press on
    // the way to the level's button. False when its button took no press (a locked level).
    bool choose(const level_choice& lc) {
        to_menu();
        const double t0 = rt().game_time();
        while (rt().active_scene() == "mainmanu") {
            if (rt().game_time() - t0 > menu_budget) return false;
            const menu_press p = press_toward_level(rt(), lc, trace_ ? &std::cerr : nullptr);
            if (p == menu_press::locked) return false;
            // The loading panel's wait runs now.
            if (p == menu_press::level) {
                tick();
                const double left = menu_budget - (rt().game_time() - t0);
                wait_until([&] { return rt().active_scene() != "mainmanu"; }, left);
                return rt().active_scene() == "gameplay";
            }
            tick();
        }
        return rt().active_scene() == "gameplay";
    }

    // The level just loaded, driven to its end; the row for the table.
    row drive(const level_choice& lc) {
        using clock = std::chrono::steady_clock;
        row r;
        r.level = lc.name();
        r.result = "no";
        r.chances = "-";
        const auto real_start = clock::now();
        const double t0 = rt().game_time();
        ap_ = std::make_unique<autopilot>(rt());
        if (trace_) ap_->trace_to(&std::cerr);
        if (!ap_->has_route()) {
            r.result = "no route";
            r.note = "the level group has no route: not driven";
        } else {
            for (;;) {
                ap_->frame();
                tick();
                if (ap_->completed()) {
                    r.result = "yes";
                    break;
                }
                if (ap_->failed()) {
                    r.note = "failed: no chances left";
                    break;
                }
                if (!ap_->trouble().empty()) {
                    r.note = ap_->trouble();
                    break;
                }
                if (rt().game_time() - t0 > level_budget) {
                    r.note = "out of time";
                    break;
                }
            }
            if (lc.mode == 2) r.chances = std::to_string(ap_->chances_left());
            if (ap_->relocations() > 0) {
                const std::string moved = "put back on the road " + std::to_string(ap_->relocations()) + "x";
                r.note = r.note.empty() ? moved : r.note + "; " + moved;
            }
        }
        r.game_s = rt().game_time() - t0;
        r.real_s = std::chrono::duration<double>(clock::now() - real_start).count();
        // Its pointers are into this scene, which the next press may unload.
        ap_.reset();
        return r;
    }

    // On from a completed level to its successor with the panel's next-level button.
    bool next_level(const level_choice& lc) {
        if (!press_when_shown(lc.mode == 1 ? "pk_nxtlevel" : "pr_nxtlevel", 10.0)) return false;
        return rt().active_scene() == "gameplay";
    }

private:
    scenario_context& ctx_;
    bool trace_;
    std::unique_ptr<autopilot> ap_;
};

}  // namespace

int run_autoplay(const std::vector<level_choice>& levels, const std::filesystem::path& assets_dir, bool verbose,
                 std::chrono::steady_clock::time_point process_start, const std::filesystem::path& players_dir) {
    using clock = std::chrono::steady_clock;
    std::optional<scratch_folder> scratch;
    if (players_dir.empty()) try {
            scratch.emplace("autoplay");
        } catch (const std::exception& e) {
            std::cerr << "heavyroute: " << e.what() << "\n";
            return 2;
        }
    const std::filesystem::path data_dir = scratch ? scratch->path() : players_dir;
    int failed = 0;
    double game_total = 0.0, game_driving = 0.0, real_driving = 0.0;
    {
        scenario_context ctx(assets_dir, data_dir, "autoplay");
        const std::string stored = store_opened_levels(levels, data_dir, ctx.log());
        if (!stored.empty()) std::printf("opened in the store before the run, as a player who got there: %s\n", stored.c_str());
        std::printf("%-11s %-9s %9s %8s  %-7s %s\n", "level", "completed", "game s", "real s", "chances", "note");
        std::size_t printed = 0;
        std::optional<player> p;
        try {
            p.emplace(ctx, verbose);
            bool in_level = false;  // the next-level button has loaded levels[printed]
            while (printed < levels.size()) {
                const level_choice& lc = levels[printed];
                row r;
                if (!in_level && !p->choose(lc)) {
                    r.level = lc.name();
                    r.result = "no";
                    r.chances = "-";
                    r.note = "its level button took no press (locked)";
                } else {
                    r = p->drive(lc);
                }
                if (r.result != "yes") ++failed;
                game_driving += r.game_s;
                if (r.game_s > 0) real_driving += r.real_s;
                print_row(r);
                ++printed;
                in_level = false;
                if (printed >= levels.size()) break;
                const level_choice& next = levels[printed];
                if (r.result == "yes" && next.mode == lc.mode && next.level == lc.level + 1)
                    in_level = p->next_level(lc);
            }
        } catch (const std::exception& e) {
            // The run cannot go on: the level at hand and those after it are not played.
            const std::string at = printed < levels.size() ? levels[printed].name() : "-";
            std::printf("%-11s %-9s %9s %8s  %-7s %s\n", at.c_str(), "no", "-", "-", "-",
                        (std::string("error: ") + e.what()).c_str());
            failed += int(levels.size() - printed);
        }
        if (p && ctx.started()) game_total = p->rt().game_time();
    }
    scratch.reset();
    const double real_total = std::chrono::duration<double>(clock::now() - process_start).count();
    std::printf("%d of %zu levels not completed\n", failed, levels.size());
    std::printf("%.1f game s in %.2f real s (whole process): %.0f game s per real s; %.0f while driving\n",
                game_total, real_total, real_total > 0 ? game_total / real_total : 0.0,
                real_driving > 0 ? game_driving / real_driving : 0.0);
    return failed == 0 ? 0 : 1;
}

}  // namespace headless
