// The scenario commands of the platform packages: spawning trigger volumes and obstacles
// at the player's vehicle, driving it, pinning what its dashboard reads, and the
// expectations on the vehicle, its pedals and control scheme, the traffic movers, the
// haptics and the minimap markers.
#include <cmath>
#include <cstdio>
#include <functional>
#include <glm/glm.hpp>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/headless/scenario.h"
#include "engine/collider.h"
#include "engine/rigid_body.h"
#include "platform/control_mode_switch.h"
#include "platform/gear_button.h"
#include "platform/haptics_player.h"
#include "platform/minimap_marker.h"
#include "platform/pedal.h"
#include "platform/spline_follower.h"
#include "platform/vehicle_controller.h"
#include "platform/waypoint_follower.h"

namespace headless {
namespace {

using ctx_t = scenario_context;
using args_t = std::vector<std::string>;

// Adds the scenario commands that place things around the player's vehicle, drive it, pin its
// readings and check its state, all of them needing a started run. The controller is searched for
// again in the player's object tree each time, so no pointer is kept from one command to the next.
// Spawning measures a box around the vehicle's solid colliders and places the new object relative
// to it in the player's frame. Malformed words throw scenario_error, state mismatches go to
// fail_expect, and the finished table is passed to a registrar at static initialization.
std::string on_off(bool b) { return b ? "on" : "off"; }

// The %g format drops trailing zeros, so 2.0 reads as "2" in messages, and it keeps six
// significant digits.
std::string number_text(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Whole numbers such as a gear or a count convert to double exactly, so for them the tolerance
// amounts to equality.
void expect_number(const std::string& what, double want, double got) {
    if (std::fabs(want - got) > 1e-4) ctx_t::fail_expect(what + " " + number_text(want), number_text(got));
}

void expect_flag(const std::string& what, const std::string& word, bool got) {
    const bool want = ctx_t::parse_bool(unquote(word));
    if (want != got) ctx_t::fail_expect(what + " " + on_off(want), on_off(got));
}

// Both bounds are allowed values. With 0 and 1 for THROTTLE, 1 passes, while 1.5 throws "THROTTLE
// must lie in 0..1, got 1.5".
double number_in(const std::string& word, double lo, double hi, const char* what) {
    const double v = ctx_t::parse_number(unquote(word));
    if (v < lo || v > hi)
        throw scenario_error(std::string(what) + " must lie in " + number_text(lo) + ".." + number_text(hi) + ", got " +
                             number_text(v));
    return v;
}

int whole_number(const std::string& word, int lo, int hi, const char* what) {
    const double v = number_in(word, lo, hi, what);
    if (v != std::floor(v)) throw scenario_error(std::string(what) + " must be a whole number");
    return static_cast<int>(v);
}

// The vehicle: the controller on the player's object or below it, a live one first.
platform::vehicle_controller& vehicle(ctx_t& ctx) {
    engine::object& p = ctx.player();
    // Holds the first controller found that is neither destroyed nor active. It is used only when
    // the whole tree has no active one, so an inactive controller near the root does not win over
    // an active one further down.
    platform::vehicle_controller* any = nullptr;
    // A std::function gives the lambda a name it can call itself by for the recursion over the
    // children.
    std::function<platform::vehicle_controller*(engine::object&)> walk = [&](engine::object& o) {
        for (auto& c : o.components())
            if (auto* v = dynamic_cast<platform::vehicle_controller*>(c.get()); v && !v->destroyed()) {
                // Any non-null result is passed straight up through the callers, so the first
                // active controller in depth-first order ends the search.
                if (v->active_and_enabled()) return v;
                if (!any) any = v;
            }
        for (auto& ch : o.children())
            if (auto* v = walk(*ch)) return v;
        // The cast is needed because the return type is deduced: a bare nullptr would have a
        // different type from the pointers returned above.
        return static_cast<platform::vehicle_controller*>(nullptr);
    };
    if (auto* v = walk(p)) return *v;
    if (any) return *any;
    throw scenario_error("the player's vehicle has no vehicle controller");
}

// The box, in the player's own frame, around the solid colliders of the player's
// vehicle (rotations of children are not followed: vehicles are built square).
struct extent {
    // Opposite corners of the box, the smallest and the largest coordinate on each axis; the +x
    // face is the right flank.
    glm::vec3 lo, hi;
};

extent vehicle_extent(engine::object& player) {
    // The box starts inside out, with lo at the largest float and hi at the lowest, so the first
    // collider sets both corners. If no collider is found it stays inside out, which the test
    // after the walk relies on.
    extent e{glm::vec3(std::numeric_limits<float>::max()), glm::vec3(std::numeric_limits<float>::lowest())};
    const glm::mat4 to_local = glm::inverse(player.world_matrix());
    std::function<void(engine::object&)> walk = [&](engine::object& o) {
        // An inactive object ends its whole branch, so colliders on parts that are switched off do
        // not widen the box.
        if (!o.active_in_hierarchy()) return;
        for (auto& c : o.components()) {
            auto* col = dynamic_cast<engine::collider*>(c.get());
            // Triggers are not solid and disabled colliders touch nothing, so neither says where
            // the vehicle's body ends.
            if (!col || col->is_trigger || !col->active_and_enabled()) continue;
            const glm::vec3 mid = glm::vec3(to_local * glm::vec4(col->world_center(), 1.0f));
            const glm::mat4 m = o.world_matrix();
            // The length of each of the first three columns of a world matrix is the scale along
            // that axis, whatever the rotation: a column (0, 2, 0) gives 2.
            const glm::vec3 scale(glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])),
                                  glm::length(glm::vec3(m[2])));
            // With a size of 2 and a scale of 3 the half extent is 3. The absolute value keeps it
            // positive, so that mid - half remains the lower corner.
            const glm::vec3 half = 0.5f * glm::abs(col->size * scale);
            e.lo = glm::min(e.lo, mid - half);
            e.hi = glm::max(e.hi, mid + half);
        }
        for (auto& ch : o.children()) walk(*ch);
    };
    walk(player);
    if (e.lo.x > e.hi.x) e = {{-1.5f, 0.0f, -6.0f}, {1.5f, 3.0f, 6.0f}};
    return e;
}

// Creates an object turned like the player at a point given in the player's own frame. It gets no
// components here, so the caller has to add the collider and whatever else it needs.
engine::object& spawn_at_player(ctx_t& ctx, const std::string& tag, glm::vec3 local) {
    engine::object& p = ctx.player();
    engine::object& o = ctx.rt().create_object(tag);
    o.set_tag(tag);
    o.set_rotation(p.rotation());
    // The fourth component of 1 makes the matrix apply its translation too; with 0 the point would
    // be treated as a direction and land near the world origin.
    o.set_position(glm::vec3(p.world_matrix() * glm::vec4(local, 1.0f)));
    return o;
}

// Prefers the gear buttons linked to the player's vehicle and falls back to all of them when none
// is linked to it, so the result is never empty.
std::vector<platform::gear_button*> gear_buttons(ctx_t& ctx) {
    auto all = ctx.rt().find_all<platform::gear_button>();
    std::vector<platform::gear_button*> mine;
    platform::vehicle_controller* v = nullptr;
    // A missing controller is no error for this helper. v then stays null, which matches buttons
    // that have no vehicle set, and otherwise the fallback below applies.
    try {
        v = &vehicle(ctx);
    } catch (const scenario_error&) {
    }
    for (auto* g : all)
        if (g->vehicle == v) mine.push_back(g);
    if (mine.empty()) mine = all;
    if (mine.empty()) throw scenario_error("no live gear_button in the scene");
    return mine;
}

std::vector<command_spec> platform_commands() {
    std::vector<command_spec> v;
    // Unlike a general registration helper this one has no run parameter: it passes true for every
    // command, since they all need the player or the scene.
    auto add = [&](std::string name, std::string usage, std::size_t lo, std::size_t hi, command_fn fn) {
        v.push_back({std::move(name), std::move(usage), lo, hi, true, std::move(fn)});
    };

    // ---- the world around the vehicle ----
    add("spawn trigger", "TAG", 1, 1, [](ctx_t& ctx, const args_t& a) {
        const extent e = vehicle_extent(ctx.player());
        engine::object& o = spawn_at_player(ctx, unquote(a[0]), 0.5f * (e.lo + e.hi));
        auto c = std::make_unique<engine::collider>();
        c->is_trigger = true;
        // Adding 2 to the full size leaves a margin of 1 on every side, so the box of 3 x 3 x 12
        // becomes 5 x 5 x 14. Centred on the vehicle, the volume encloses its solid colliders from
        // the start.
        c->size = (e.hi - e.lo) + glm::vec3(2.0f);
        o.add_component(std::move(c));
    });
    add("spawn obstacle", "TAG", 1, 1, [](ctx_t& ctx, const args_t& a) {
        // A crate against the right flank, pressed 5 cm into it so that the contact is
        // there at the next step.
        const extent e = vehicle_extent(ctx.player());
        const glm::vec3 mid = 0.5f * (e.lo + e.hi);
        // The crate is 1 wide, so its near face lies 0.5 from its centre. With a flank at 1.5 the
        // centre is at 1.95 and the near face at 1.45, which is the overlap of 0.05. Changing the
        // crate's size means changing the offset too.
        engine::object& o = spawn_at_player(ctx, unquote(a[0]), {e.hi.x + 0.45f, mid.y, mid.z});
        auto rb = std::make_unique<engine::rigid_body>();
        rb->mass = 50.0f;
        o.add_component(std::move(rb));
        auto c = std::make_unique<engine::collider>();
        c->size = glm::vec3(1.0f);
        o.add_component(std::move(c));
    });

    // ---- driving ----
    add("drive", "THROTTLE STEER BRAKE", 3, 3, [](ctx_t& ctx, const args_t& a) {
        auto& car = vehicle(ctx);
        // All three words are parsed before any is stored, so a bad BRAKE does not leave the car
        // with a new throttle and steer.
        const float throttle = static_cast<float>(number_in(a[0], 0, 1, "THROTTLE"));
        const float steer = static_cast<float>(number_in(a[1], -1, 1, "STEER"));
        const float brake = static_cast<float>(number_in(a[2], 0, 1, "BRAKE"));
        car.throttle = throttle;
        car.steer = steer;
        car.brake = brake;
    });
    add("set vehicle", "speed X|free / gear N|free", 2, 2, [](ctx_t& ctx, const args_t& a) {
        auto& car = vehicle(ctx);
        const std::string what = unquote(a[0]);
        const std::string value = unquote(a[1]);
        // The word "free" passes an empty optional, which removes the pin; a number sets it after
        // its range check.
        if (what == "speed") {
            if (value == "free")
                car.pin_speed(std::nullopt);
            else
                car.pin_speed(static_cast<float>(number_in(value, 0, 1000, "speed")));
        } else if (what == "gear") {
            // Gears are numbered from 0, so the highest index is one less than the count: six
            // gears would allow 0 to 5.
            if (value == "free")
                car.pin_gear(std::nullopt);
            else
                car.pin_gear(whole_number(value, 0, platform::vehicle_controller::gear_count - 1, "gear"));
        } else {
            throw scenario_error("set vehicle takes speed or gear, got '" + what + "'");
        }
    });
    add("set gearbutton", "N|free", 1, 1, [](ctx_t& ctx, const args_t& a) {
        const std::string value = unquote(a[0]);
        // Stays empty for "free". The number is checked before the loop, so a bad value changes no
        // button, and a good one goes to each button that gear_buttons returns.
        std::optional<int> pin;
        if (value != "free") pin = whole_number(value, 0, 2, "gear position");
        for (auto* g : gear_buttons(ctx)) g->pin(pin);
    });

    // ---- the vehicle ----
    add("expect vehicle",
        "engine|reverse|turbo on|off, torque X, gear N, pitch|volume MIN MAX, clips IDLE HIGH, speed >|< X", 2, 3,
        [](ctx_t& ctx, const args_t& a) {
            auto& car = vehicle(ctx);
            const std::string what = unquote(a[0]);
            // The spec's bounds of 2 to 3 words cover all properties together, so each one checks
            // its own count. "torque 5 6" has three words and passes the spec, but torque takes
            // one value, so a.size() must be 2 and it is refused.
            auto want_args = [&](std::size_t n) {
                if (a.size() != n + 1)
                    throw scenario_error("expect vehicle " + what + " takes " + std::to_string(n) + " value(s)");
            };
            if (what == "engine" || what == "reverse" || what == "turbo") {
                want_args(1);
                const bool got = what == "engine"    ? car.engine_running
                                 : what == "reverse" ? car.reverse_allowed
                                                     : car.turbo;
                expect_flag("vehicle " + what, a[1], got);
            } else if (what == "torque") {
                want_args(1);
                expect_number("vehicle torque", ctx_t::parse_number(unquote(a[1])), car.torque);
            } else if (what == "gear") {
                want_args(1);
                expect_number("vehicle gear", ctx_t::parse_number(unquote(a[1])), car.current_gear());
            } else if (what == "pitch" || what == "volume") {
                want_args(2);
                const double lo = ctx_t::parse_number(unquote(a[1])), hi = ctx_t::parse_number(unquote(a[2]));
                const double got_lo = what == "pitch" ? car.min_pitch : car.min_volume;
                const double got_hi = what == "pitch" ? car.max_pitch : car.max_volume;
                // A miss at either end fails the pair, and the message shows both ends of both
                // ranges.
                if (std::fabs(lo - got_lo) > 1e-4 || std::fabs(hi - got_hi) > 1e-4)
                    ctx_t::fail_expect("vehicle " + what + " " + number_text(lo) + " " + number_text(hi),
                                       number_text(got_lo) + " " + number_text(got_hi));
            } else if (what == "clips") {
                want_args(2);
                // The return type is written out because the lambda returns both nullptr and an
                // asset pointer. "none" becomes null, so an empty clip slot can be expected as
                // such.
                auto clip = [&](const std::string& w) -> const engine::asset* {
                    if (unquote(w) == "none") return nullptr;
                    auto t = ctx.resolve(w);
                    if (!t.res) throw scenario_error(t.text + " does not name an asset");
                    return t.res;
                };
                auto name = [](const engine::asset* x) { return x ? x->name() : std::string("none"); };
                const engine::asset* idle = clip(a[1]);
                const engine::asset* high = clip(a[2]);
                // Clips are compared by address, not by name, and both have to match.
                if (idle != car.idle_clip || high != car.high_clip)
                    ctx_t::fail_expect("vehicle clips " + name(idle) + " " + name(high),
                                       name(car.idle_clip) + " " + name(car.high_clip));
            } else if (what == "speed") {
                want_args(2);
                const std::string op = unquote(a[1]);
                const double x = ctx_t::parse_number(unquote(a[2]));
                // Read once, so that the speed in the message is the one that was compared. Both
                // comparisons are strict: a speed equal to X fails > as well as <.
                const double got = car.speed_kmh();
                if (op == ">") {
                    if (!(got > x)) ctx_t::fail_expect("vehicle speed > " + number_text(x), number_text(got));
                } else if (op == "<") {
                    if (!(got < x)) ctx_t::fail_expect("vehicle speed < " + number_text(x), number_text(got));
                } else {
                    throw scenario_error("expect vehicle speed takes > or <, got '" + op + "'");
                }
            } else {
                throw scenario_error("expect vehicle: unknown property '" + what + "'");
            }
        });

    // ---- pedals and the control scheme ----
    add("expect pedal", "TARGET pressed|released", 2, 2, [](ctx_t& ctx, const args_t& a) {
        auto t = ctx.resolve(a[0]);
        auto* p = t.find<platform::pedal>();
        if (!p) throw scenario_error(t.text + " has no pedal");
        const std::string want = unquote(a[1]);
        // A misspelt state is an error in the scenario, so it is caught before the comparison and
        // not reported as a mismatch.
        if (want != "pressed" && want != "released")
            throw scenario_error("expected pressed or released, got '" + want + "'");
        const std::string got = p->pressing ? "pressed" : "released";
        if (got != want) ctx_t::fail_expect("pedal " + t.text + " " + want, got);
    });
    add("expect scheme", "N", 1, 1, [](ctx_t& ctx, const args_t& a) {
        // The static_cast does no check at run time. It relies on single_instance returning a
        // component of the class named in the string, so the string and the cast type must change
        // together.
        auto& sw = static_cast<platform::control_mode_switch&>(ctx.single_instance("control_mode_switch"));
        expect_number("control scheme", ctx_t::parse_number(unquote(a[0])), sw.scheme());
    });

    // ---- traffic movers ----
    add("expect follower", "TARGET waiting|moving|paused / TARGET speed X", 2, 3, [](ctx_t& ctx, const args_t& a) {
        auto t = ctx.resolve(a[0]);
        auto* way = t.find<platform::waypoint_follower>();
        // The spline follower is looked up only when there is no waypoint follower, so after the
        // check below exactly one of the two pointers is set.
        auto* spl = way ? nullptr : t.find<platform::spline_follower>();
        if (!way && !spl) throw scenario_error(t.text + " has no path follower");
        const std::string what = unquote(a[1]);
        // Speed is the only property with a third word, so it is handled and finished before the
        // two-word check for the states.
        if (what == "speed") {
            if (a.size() != 3) throw scenario_error("expect follower TARGET speed X");
            expect_number("follower " + t.text + " speed", ctx_t::parse_number(unquote(a[2])),
                          way ? way->speed : spl->speed);
            return;
        }
        if (a.size() != 2) throw scenario_error("expect follower TARGET waiting|moving|paused");
        if (what != "waiting" && what != "moving" && what != "paused")
            throw scenario_error("expected waiting, moving, paused or speed, got '" + what + "'");
        // Waiting and paused are tested ahead of moving and so take precedence. "stopped" can be
        // reported but not asked for, so a stopped follower fails each of the three words. A
        // waypoint follower never reports paused, and a spline follower never reports waiting.
        std::string got;
        if (way)
            got = way->waiting ? "waiting" : way->moving() ? "moving" : "stopped";
        else
            got = spl->paused() ? "paused" : spl->moving() ? "moving" : "stopped";
        if (got != what) ctx_t::fail_expect("follower " + t.text + " " + what, got);
    });

    // ---- haptics and the minimap ----
    add("expect haptics", "heavy|selection N", 2, 2, [](ctx_t& ctx, const args_t& a) {
        const std::string what = unquote(a[0]);
        if (what != "heavy" && what != "selection")
            throw scenario_error("expected heavy or selection, got '" + what + "'");
        // Counts are added up over all haptics players found. With none in the scene the sum is 0,
        // so expecting 0 passes there.
        int got = 0;
        for (auto* h : ctx.rt().find_all<platform::haptics_player>())
            got += what == "heavy" ? h->heavy_impacts() : h->selections();
        expect_number("haptics " + what, ctx_t::parse_number(unquote(a[1])), got);
    });
    add("expect marker", "TARGET on|off", 2, 2, [](ctx_t& ctx, const args_t& a) {
        auto t = ctx.resolve(a[0]);
        auto* m = t.find<platform::minimap_marker>();
        if (!m) throw scenario_error(t.text + " has no minimap marker");
        // The flag read is the marker's own marker_active, not whether its object or component is
        // active.
        expect_flag("marker " + t.text, a[1], m->marker_active);
    });
    return v;
}

// Construction passes the table on before main begins using it; the command lambdas capture
// nothing, so they do not depend on anything local to platform_commands.
const command_registrar registrar(platform_commands());

}  // namespace
}  // namespace headless
