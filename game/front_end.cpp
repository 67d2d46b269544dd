// The front ends' door into the game: each answer read from the component that holds it.
#include "game/front_end.h"

#include <memory>
#include <utility>

#include "engine/object.h"
#include "engine/runtime.h"
#include "game/flow/mainmanu.h"
#include "game/level/autopilot_route.h"
#include "game/level/captions_switch.h"
#include "game/level/gameplay.h"
#include "game/world/toool.h"

namespace front_end {

namespace {

// The null test comes first, so callers may pass a panel field that was never set. Activity in the
// hierarchy counts, so a panel under an inactive parent is not shown.
bool shown(const engine::object* o) { return o && !o->destroyed() && o->active_in_hierarchy(); }

// The level controller of the running level: the first live one, in scene order.
gameplay* level(const engine::runtime& rt) {
    auto all = rt.find_all<gameplay>();
    return all.empty() ? nullptr : all.front();
}

mainmanu* menu(const engine::runtime& rt) {
    auto all = rt.find_all<mainmanu>();
    return all.empty() ? nullptr : all.front();
}

// Any mode but 1 is taken as parking, the same split the other functions here make. Mode 2 with
// level 3 takes slot 2 of the parking table, which is g.pr_level3.
engine::object* level_group(const gameplay& g, const level_choice& lc) {
    // Member pointers, because the groups are separate fields of gameplay and not an array. A slot
    // is the level less one, so the order of the entries must stay.
    static engine::object* gameplay::*const pick[] = {
        &gameplay::pk_level1, &gameplay::pk_level2, &gameplay::pk_level3, &gameplay::pk_level4, &gameplay::pk_level5,
        &gameplay::pk_level6, &gameplay::pk_level7, &gameplay::pk_level8, &gameplay::pk_level9, &gameplay::pk_level10};
    static engine::object* gameplay::*const parking[] = {
        &gameplay::pr_level1, &gameplay::pr_level2, &gameplay::pr_level3, &gameplay::pr_level4, &gameplay::pr_level5,
        &gameplay::pr_level6, &gameplay::pr_level7, &gameplay::pr_level8, &gameplay::pr_level9, &gameplay::pr_level10};
    // Level 0, which chosen_level() reports for a mode with no choice yet, has to stop here;
    // below, it would index slot -1.
    if (lc.level < 1 || lc.level > levels_per_mode) return nullptr;
    return g.*(lc.mode == 1 ? pick : parking)[lc.level - 1];
}

}  // namespace

// ---- set-up ------------------------------------------------------------------------------

void provide_deployment(engine::runtime& rt, deployment_settings settings) {
    rt.provide(std::make_unique<deployment_settings>(std::move(settings)));
}

// ---- choosing a level ----------------------------------------------------------------------

std::string level_choice::name() const { return (mode == 1 ? "pick " : "parking ") + std::to_string(level); }

// The selection lives in static fields of mainmanu, so it can be set with no menu in the scene and
// outlasts a scene change. Only the chosen mode's number is written: {2, 7} sets formode to 2 and
// pr_levelno to 7, and leaves pk_levelno as it was.
void choose_level(const level_choice& lc, int vehicle) {
    mainmanu::formode = lc.mode;
    (lc.mode == 1 ? mainmanu::pk_levelno : mainmanu::pr_levelno) = lc.level;
    mainmanu::forbus = vehicle;
}

level_choice chosen_level() {
    const int mode = mainmanu::formode;
    return {mode, mode == 1 ? mainmanu::pk_levelno : mainmanu::pr_levelno};
}

// ---- the level -----------------------------------------------------------------------------

bool level_running(const engine::runtime& rt) { return level(rt) != nullptr; }

engine::object* player(const engine::runtime& rt) {
    auto* g = level(rt);
    return g ? &g->owner() : nullptr;
}

platform::vehicle_controller* level_vehicle(const engine::runtime& rt) {
    auto* g = level(rt);
    return g ? g->strt : nullptr;
}

bool pause_level(engine::runtime& rt) {
    // Tested before the search, so that pause() does not run a second time or on top of an end
    // panel.
    if (rt.time_scale() <= 0) return false;
    for (auto* g : rt.find_all<gameplay>())
        if (g->active_and_enabled()) {
            g->pause();
            return true;
        }
    return false;
}

bool resume_level(engine::runtime& rt) {
    // The shown pause panel decides here, not the time scale: a level's end stops the game too,
    // and must not be resumed from.
    for (auto* g : rt.find_all<gameplay>())
        if (g->active_and_enabled() && shown(g->pausepanel)) {
            g->resume();
            return true;
        }
    return false;
}

bool level_completed(const engine::runtime& rt) {
    auto* g = level(rt);
    return g && (shown(g->pk_cmpltpanel) || shown(g->pr_cmpltpanel));
}

bool level_failed(const engine::runtime& rt) {
    auto* g = level(rt);
    return g && shown(g->pr_failpanel);
}

int chances_left(const engine::runtime& rt) {
    auto* g = level(rt);
    return g ? g->fail_count : 0;
}

bool toll_waiting(const engine::runtime& rt) {
    auto* g = level(rt);
    auto* toll = g ? g->owner().get_component<toool>() : nullptr;
    return toll && shown(toll->tool_panel);
}

bool level_loading(const engine::runtime& rt) {
    auto* m = menu(rt);
    return m && shown(m->loading_panel);
}

bool garage_shows_first_vehicle(const engine::runtime& rt) {
    auto* m = menu(rt);
    return m && mainmanu::forbus == 1 && shown(m->t1);
}

std::vector<route_point> level_route(const engine::runtime& rt) {
    std::vector<route_point> out;
    auto* g = level(rt);
    // With no level running or level 0 chosen the group is null, and the null passes down through
    // holder and route to the empty result.
    engine::object* group = g ? level_group(*g, chosen_level()) : nullptr;
    engine::object* holder = group ? group->find_child("route") : nullptr;
    const auto* route = holder ? holder->get_component<autopilot_route>() : nullptr;
    if (!route) return out;
    for (auto* o : route->points) {
        route_point p;
        p.at = o->position();
        const auto* ap = o->get_component<autopilot_point>();
        // A point's own speed wins only when above zero. With the route at 25, a point asking for
        // 10 gets 10, while a point at 0, or one without autopilot_point, gets 25.
        p.speed_kmh = ap && ap->speed > 0.0f ? ap->speed : route->speed;
        if (ap) {
            p.reverse = ap->reverse;
            p.hold_while = ap->hold_while;
        }
        out.push_back(p);
    }
    return out;
}

shown_route active_route(const engine::runtime& rt) {
    shown_route out;
    const autopilot_route* route = nullptr;
    // The loop has no break: each active route replaces the one before, so the last in find_all
    // order is kept.
    for (auto* r : rt.find_all<autopilot_route>())
        if (r->active_and_enabled()) route = r;
    if (!route) return out;
    // The component's address, passed as a void pointer: callers can compare it but not reach into
    // the component.
    out.id = route;
    for (auto* o : route->points) {
        // A skipped link leaves no gap, so indexes can differ from those in route->points: links
        // a, empty, b give two points, with b at index 1.
        if (!o) continue;
        const auto* ap = o->get_component<autopilot_point>();
        route_point p;
        p.at = o->position();
        p.speed_kmh = ap && ap->speed > 0.0f ? ap->speed : route->speed;
        p.reverse = ap && ap->reverse;
        p.hold_while = ap ? ap->hold_while : nullptr;
        out.points.push_back(p);
    }
    return out;
}

// ---- sound and captions ----------------------------------------------------------------------

bool sound_switched_off() { return mainmanu::forsound; }

bool captions_on(engine::runtime& rt, bool sound_heard) { return captions_switch::captions_on(rt, sound_heard); }

void choose_captions(engine::runtime& rt, bool on) { captions_switch::choose(rt, on); }

void tell_sound_heard(engine::runtime& rt, bool heard) {
    // The value is only stored here; a switch uses it when it next refreshes its label or is
    // toggled. With no switch in the scene nothing happens.
    for (auto* sw : rt.find_all<captions_switch>()) sw->sound_output = heard;
}

// ---- named actions -----------------------------------------------------------------------------

const char* handler(action a) {
    // These strings must match the names the components register with t.method, such as "opendoor"
    // in busdoor; a handler renamed there builds without error and has to be changed here by hand.
    // There is no default case, so a compiler can warn when a new action has none.
    switch (a) {
        case action::start_engine:
            return "startbus";
        case action::forward:
            return "upp";
        case action::reverse:
            return "downn";
        case action::horn:
            return "horndown";
        case action::left_indicator:
            return "leftind";
        case action::right_indicator:
            return "rightind";
        case action::headlights:
            return "headlights";
        case action::mirror:
            return "mirror";
        case action::seat_belt:
            return "seat";
        case action::announcement:
            return "annucement";
        case action::camera:
            return "switchcamera";
        case action::control_scheme:
            return "controlchange";
        case action::brake_sound:
            return "breek";
        case action::respawn:
            return "re_born";
        case action::pause:
            return "pause";
        case action::resume:
            return "resume";
        case action::pay_toll:
            return "coin";
        case action::toll_video:
            return "rewrd";
        case action::open_door:
            return "opendoor";
        case action::to_main_menu:
            return "gametomain";
        case action::next_pick_level:
            return "pk_nxtlevel";
        case action::next_parking_level:
            return "pr_nxtlevel";
        case action::main_to_garage:
            return "maintocar";
        case action::garage_to_mode:
            return "cartomode";
        case action::mode_to_pick:
            return "modetopick";
        case action::mode_to_parking:
            return "modetoparking";
        case action::pick_to_mode:
            return "picktomode";
        case action::parking_to_mode:
            return "parkingtomode";
    }
    return "";
}

std::string level_button(const level_choice& lc) {
    // Mode 1 with level 3 gives "pk_level3", mode 2 with level 10 gives "parking_level10".
    return (lc.mode == 1 ? "pk_level" : "parking_level") + std::to_string(lc.level);
}

}  // namespace front_end
