// The scenario commands of the engine layer: runs, time, input, fields, triggers and
// the expectations on engine state.
#include <cmath>
#include <cstdio>
#include <glm/gtx/vector_angle.hpp>

#include "app/headless/scenario.h"
#include "engine/animator.h"
#include "engine/audio_source.h"
#include "engine/button.h"
#include "engine/camera.h"
#include "engine/device.h"
#include "engine/diagnostic_log.h"
#include "engine/image.h"
#include "engine/mesh_renderer.h"
#include "engine/rigid_body.h"
#include "engine/settings_store.h"
#include "engine/text.h"

namespace headless {
namespace {

using ctx_t = scenario_context;
using args_t = std::vector<std::string>;

// Builds a table of scenario commands and hands it to a registrar object constructed at static
// initialization. Each entry pairs a name and usage text with argument bounds, a flag for needing
// a run, and a lambda. When a command runs, its lambda turns the argument words into values,
// objects or assets through the helpers above the table. It then acts on the runtime, the device
// or the settings store, or compares their state with the wanted value. Words that make no sense
// throw scenario_error, while a state that differs from the wanted one goes to fail_expect.
std::int32_t parse_int32(const std::string& w) {
    auto v = ctx_t::parse_value(w);
    if (!v.is_number_integer()) throw scenario_error("'" + unquote(w) + "' is not an integer");
    auto i = v.get<long long>();
    if (i < INT32_MIN || i > INT32_MAX) throw scenario_error("'" + unquote(w) + "' is outside the 32-bit range");
    return static_cast<std::int32_t>(i);
}

std::string yes_no(bool b) { return b ? "true" : "false"; }

// Before `start` the store is the file a run would open.
void with_store(ctx_t& ctx, const std::function<void(engine::settings_store&)>& fn) {
    // A started run has its own store, so reads and writes must go through that one to see what
    // the run sees.
    if (ctx.started()) {
        fn(ctx.rt().store());
        return;
    }
    // The temporary store lives only for this call. The flush follows fn so that whatever fn wrote
    // reaches the file before a later start opens it; an exception from fn skips that flush.
    engine::settings_store s(ctx.data_dir() / "store.json", ctx.log());
    fn(s);
    s.flush();
}

// Splits at the first dot, so "A.b.c" gives "A" and "b.c". A missing, leading or trailing dot is
// refused: in "Foo." the dot is at 3 and the size is 4, so dot + 1 equals the size.
std::pair<std::string, std::string> split_class_field(const std::string& w) {
    auto s = unquote(w);
    auto dot = s.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == s.size())
        throw scenario_error("expected CLASS.FIELD, got '" + s + "'");
    return {s.substr(0, dot), s.substr(dot + 1)};
}

// Turns the registry's null for an unknown name into an error, so callers can chain get() or set()
// straight onto the result.
const engine::static_field_desc& static_field(const std::string& w) {
    auto [cls, field] = split_class_field(w);
    const auto* d = engine::type_registry::instance().find_static(cls, field);
    if (!d) throw scenario_error("no static field " + cls + "." + field);
    return *d;
}

// Returns two non-owning pointers, neither of them null. The descriptor may still lack a getter or
// a setter, so a caller has to test the one it needs before calling it.
std::pair<engine::component*, const engine::field_desc*> component_field(ctx_t& ctx, const std::string& w) {
    auto [cls, field] = split_class_field(w);
    auto& c = ctx.single_instance(cls);
    const auto* fd = c.type()->field(field);
    if (!fd) throw scenario_error(cls + " has no field '" + field + "'");
    return {&c, fd};
}

// A target may resolve to something other than a scene object, an asset for instance, in which
// case obj is null and there is nothing to return a reference to.
engine::object& object_of(const target& t) {
    if (!t.obj) throw scenario_error(t.text + " is not a scene object");
    return *t.obj;
}

// The pressable checks run from the outside in: hidden object, disabled component, then the
// interactable flag. A button that fails several of them is therefore reported by its outermost
// cause first.
engine::button& button_of(ctx_t& ctx, const std::string& w, bool must_be_pressable) {
    auto t = ctx.resolve(w);
    auto* b = t.find<engine::button>();
    if (!b) throw scenario_error(t.text + " has no button");
    if (must_be_pressable) {
        if (!b->owner().active_in_hierarchy()) ctx_t::fail_expect(t.text + " to be shown", "it hidden");
        if (!b->enabled()) ctx_t::fail_expect(t.text + " to be enabled", "a disabled button");
        if (!b->interactable) ctx_t::fail_expect(t.text + " to be interactable", "not interactable");
    }
    return *b;
}

// Finds the second party of a physics event; a[0] is the first party and is left to the caller.
// One word means the player. Two words pass the command's 1 to 3 bounds but form no complete "by
// OTHER", so they are rejected here.
engine::object& other_of(ctx_t& ctx, const args_t& a) {
    if (a.size() == 1) return ctx.player();
    if (a.size() != 3 || unquote(a[1]) != "by") throw scenario_error("expected TARGET [by OTHER]");
    return object_of(ctx.resolve(a[2]));
}

// Callers compare the address of the returned asset with the pointer held by a component, so the
// result must stay a reference and not become a copy.
engine::asset& asset_of(ctx_t& ctx, const std::string& w) {
    auto t = ctx.resolve(w);
    if (!t.res) throw scenario_error(t.text + " does not name an asset");
    return *t.res;
}

// Null is a legal state for a sprite, texture or sky slot, so failure messages need a word for it.
std::string asset_name(const engine::asset* a) { return a ? a->name() : "none"; }

void expect_number(const std::string& what, double want, double got) {
    if (std::fabs(want - got) > 1e-4) {
        char w[64], g[64];
        std::snprintf(w, sizeof w, "%g", want);
        std::snprintf(g, sizeof g, "%g", got);
        ctx_t::fail_expect(what + " " + w, g);
    }
}

// The command lambdas capture nothing, so they stay callable after this function has returned.
// Only the local helper `add` holds a reference to v, and it ends with the function.
std::vector<command_spec> core_commands() {
    std::vector<command_spec> v;
    auto add = [&](std::string name, std::string usage, std::size_t lo, std::size_t hi, bool needs_run, command_fn fn) {
        v.push_back({std::move(name), std::move(usage), lo, hi, needs_run, std::move(fn)});
    };

    // ---- runs and time ----
    add("store", "KEY N", 2, 2, false, [](ctx_t& ctx, const args_t& a) {
        auto key = unquote(a[0]);
        // Both words are parsed before the store is opened, so a bad number leaves the file
        // untouched.
        auto n = parse_int32(a[1]);
        with_store(ctx, [&](engine::settings_store& s) { s.write(key, n); });
    });
    add("start", "[SCENE]", 0, 1, false, [](ctx_t& ctx, const args_t& a) {
        // A second start would begin a run on top of the current one, so it is refused, and
        // relaunch is the command that ends the old run first.
        if (ctx.started()) throw scenario_error("`start` comes once; use `relaunch` for a new run");
        ctx.start_run(a.empty() ? "" : unquote(a[0]));
    });
    add("relaunch", "", 0, 0, true, [](ctx_t& ctx, const args_t&) {
        // The order matters: the current run has to be closed before the next one begins. The
        // spec's run flag is true because there must be a run to end.
        ctx.end_run();
        ctx.start_run("");
    });
    add("wait", "SECONDS", 1, 1, true, [](ctx_t& ctx, const args_t& a) {
        double s = ctx_t::parse_number(a[0]);
        if (s < 0) throw scenario_error("a wait cannot be negative");
        // Time is converted at 60 frames per second and rounded to the nearest frame: 0.5 s gives
        // 30 frames, 0.01 s gives 0.6 and so 1 frame, and 0.008 s gives 0.48 and so none.
        ctx.advance_frames(static_cast<std::uint64_t>(std::llround(s * 60.0)));
    });
    add("frames", "N", 1, 1, true, [](ctx_t& ctx, const args_t& a) {
        auto n = parse_int32(a[0]);
        // Without this test the cast to an unsigned 64-bit count would turn -1 into an enormous
        // number of frames.
        if (n < 0) throw scenario_error("a frame count cannot be negative");
        ctx.advance_frames(static_cast<std::uint64_t>(n));
    });
    add("steps", "N", 1, 1, true, [](ctx_t& ctx, const args_t& a) {
        auto n = parse_int32(a[0]);
        if (n < 0) throw scenario_error("a step count cannot be negative");
        ctx.advance_until_steps(static_cast<std::uint64_t>(n));
    });

    // ---- input and calls ----
    add("press", "TARGET", 1, 1, true, [](ctx_t& ctx, const args_t& a) { button_of(ctx, a[0], true).press(); });
    add("down", "TARGET", 1, 1, true, [](ctx_t& ctx, const args_t& a) { button_of(ctx, a[0], true).pointer_down(); });
    // A release skips the pressable checks, so a button that was hidden or disabled after its
    // `down` can still receive the matching `up`.
    add("up", "TARGET", 1, 1, true, [](ctx_t& ctx, const args_t& a) { button_of(ctx, a[0], false).pointer_up(); });
    add("call", "COMPONENT.METHOD", 1, 1, true, [](ctx_t& ctx, const args_t& a) {
        auto [cls, method] = split_class_field(a[0]);
        auto& c = ctx.single_instance(cls);
        // Handlers are looked up by exact name in the method table of the component's type. An
        // unknown name fails here, before any pending start has been run.
        auto it = c.type()->methods.find(method);
        if (it == c.type()->methods.end()) throw scenario_error(cls + " has no handler '" + method + "'");
        // Components still waiting for their start get it now, so the handler does not run ahead
        // of that setup.
        ctx.rt().run_pending_starts();
        it->second(c);
    });
    add("set static", "CLASS.FIELD V", 2, 2, false, [](ctx_t&, const args_t& a) {
        // The setter reports a refused value as text, and an empty text means success. Static
        // fields belong to no run, so this also works before `start`.
        auto err = static_field(a[0]).set(ctx_t::parse_value(a[1]));
        if (!err.empty()) throw scenario_error(unquote(a[0]) + ": " + err);
    });
    add("set field", "COMPONENT.FIELD V", 2, 2, true, [](ctx_t& ctx, const args_t& a) {
        auto [c, fd] = component_field(ctx, a[0]);
        // A link field has no setter, so this must be tested before the call below.
        if (!fd->set) throw scenario_error(unquote(a[0]) + " is a link; only values can be set");
        auto err = fd->set(*c, ctx_t::parse_value(a[1]));
        if (!err.empty()) throw scenario_error(unquote(a[0]) + ": " + err);
    });

    // ---- physics events ----
    add("enter", "TARGET [by OTHER]", 1, 3, true, [](ctx_t& ctx, const args_t& a) {
        auto& vol = object_of(ctx.resolve(a[0]));
        auto& other = other_of(ctx, a);
        // An inactive object on either side makes the command a silent no-op, not an error. A
        // scenario that needs the event to have happened has to check its effect with an
        // expectation.
        if (!vol.active_in_hierarchy() || !other.active_in_hierarchy()) return;  // nothing touches
        // A contact concerns both parties, so the event is sent twice with the roles swapped: the
        // target hears of the other first, then the other hears of the target.
        ctx.rt().send_trigger_entered(vol, other);
        ctx.rt().send_trigger_entered(other, vol);
    });
    add("leave", "TARGET [by OTHER]", 1, 3, true, [](ctx_t& ctx, const args_t& a) {
        auto& vol = object_of(ctx.resolve(a[0]));
        auto& other = other_of(ctx, a);
        // The same silent no-op as in `enter`. No earlier `enter` is demanded here, so a scenario
        // has to keep the pair in order itself.
        if (!vol.active_in_hierarchy() || !other.active_in_hierarchy()) return;
        ctx.rt().send_trigger_left(vol, other);
        ctx.rt().send_trigger_left(other, vol);
    });
    add("hit", "TARGET [by OTHER]", 1, 3, true, [](ctx_t& ctx, const args_t& a) {
        auto& thing = object_of(ctx.resolve(a[0]));
        auto& other = other_of(ctx, a);
        if (!thing.active_in_hierarchy() || !other.active_in_hierarchy()) return;
        // Collisions also go both ways, because the script that reacts may sit on either object.
        ctx.rt().send_collision(thing, other);
        ctx.rt().send_collision(other, thing);
    });
    add("teleport", "TARGET", 1, 1, true, [](ctx_t& ctx, const args_t& a) {
        auto& to = object_of(ctx.resolve(a[0]));
        auto& p = ctx.player();
        // Position and rotation are both copied from the target, which is what `expect at`
        // measures. The command itself sets no velocity.
        p.set_position(to.position());
        p.set_rotation(to.rotation());
    });

    // ---- device ----
    add("net", "on|off", 1, 1, false,
        [](ctx_t& ctx, const args_t& a) { ctx.dev().set_internet_reachable(ctx_t::parse_bool(a[0])); });
    add("clock", "HH:MM:SS", 1, 1, false, [](ctx_t& ctx, const args_t& a) {
        int h = 0, m = 0, s = 0;
        char tail = 0;
        auto t = unquote(a[0]);
        // The trailing %c catches leftovers: only three whole numbers with nothing after them
        // convert exactly 3 items. "12:30" gives 2 and "12:30:00x" gives 4, so both are refused,
        // and the range tests then reject 24:00:00.
        if (std::sscanf(t.c_str(), "%d:%d:%d%c", &h, &m, &s, &tail) != 3 || h < 0 || h > 23 || m < 0 || m > 59 ||
            s < 0 || s > 59)
            throw scenario_error("expected a time of day HH:MM:SS, got '" + t + "'");
        ctx.dev().set_clock({h, m, s});
    });
    add("locale", "NAME", 1, 1, false, [](ctx_t& ctx, const args_t& a) { ctx.dev().set_locale(unquote(a[0])); });

    // ---- expectations ----
    add("expect scene", "NAME", 1, 1, true, [](ctx_t& ctx, const args_t& a) {
        if (ctx.rt().active_scene() != unquote(a[0]))
            ctx_t::fail_expect("scene " + unquote(a[0]), ctx.rt().active_scene());
    });
    add("expect store", "KEY N", 2, 2, false, [](ctx_t& ctx, const args_t& a) {
        auto key = unquote(a[0]);
        auto want = parse_int32(a[1]);
        // The value is copied out through the capture because, before `start`, the store is gone
        // once with_store returns.
        std::int32_t got = 0;
        with_store(ctx, [&](engine::settings_store& s) { got = s.read(key); });
        if (got != want) ctx_t::fail_expect("store " + key + " " + std::to_string(want), std::to_string(got));
    });
    add("expect static", "CLASS.FIELD V", 2, 2, false, [](ctx_t&, const args_t& a) {
        auto want = ctx_t::parse_value(a[1]);
        auto got = static_field(a[0]).get();
        // The comparison works on parsed values, not on the words, and show() is used only to
        // build the message.
        if (!ctx_t::same_value(want, got))
            ctx_t::fail_expect(unquote(a[0]) + " " + ctx_t::show(want), ctx_t::show(got));
    });
    add("expect field", "COMPONENT.FIELD V", 2, 2, true, [](ctx_t& ctx, const args_t& a) {
        auto [c, fd] = component_field(ctx, a[0]);
        if (!fd->get) throw scenario_error(unquote(a[0]) + " is a link; expect its target with other commands");
        auto want = ctx_t::parse_value(a[1]);
        auto got = fd->get(*c);
        if (!ctx_t::same_value(want, got))
            ctx_t::fail_expect(unquote(a[0]) + " " + ctx_t::show(want), ctx_t::show(got));
    });
    add("expect active", "TARGET true|false", 2, 2, true, [](ctx_t& ctx, const args_t& a) {
        auto t = ctx.resolve(a[0]);
        bool want = ctx_t::parse_bool(a[1]);
        // The state asked for is the one in the hierarchy, so an object whose own flag is on still
        // reads as false under an inactive parent.
        bool got = object_of(t).active_in_hierarchy();
        if (want != got) ctx_t::fail_expect(t.text + " active " + yes_no(want), yes_no(got));
    });
    add("expect enabled", "TARGET true|false", 2, 2, true, [](ctx_t& ctx, const args_t& a) {
        auto t = ctx.resolve(a[0]);
        bool want = ctx_t::parse_bool(a[1]);
        // A target that names some other component on an object with a button skips the button
        // branch and reports that component's own enabled(). The button's flag answers only for
        // the button itself or for the object as a whole.
        bool got = false;
        // A button's "enabled" is its interactable flag; otherwise the named component,
        // or the object's text, then its animator, then its camera.
        if (auto* b = t.find<engine::button>(); b && (t.comp == b || !t.comp))
            got = b->interactable;
        else if (t.comp)
            got = t.comp->enabled();
        else if (auto* x = t.find<engine::text>())
            got = x->enabled();
        else if (auto* an = t.find<engine::animator>())
            got = an->enabled();
        else if (auto* cam = t.find<engine::camera>())
            got = cam->enabled();
        else
            throw scenario_error(t.text + " has no button, text, animator or camera");
        if (want != got) ctx_t::fail_expect(t.text + " enabled " + yes_no(want), yes_no(got));
    });
    add("expect text", "TARGET \"S\"", 2, 2, true, [](ctx_t& ctx, const args_t& a) {
        auto t = ctx.resolve(a[0]);
        auto* x = t.find<engine::text>();
        if (!x) throw scenario_error(t.text + " has no text");
        if (x->value != unquote(a[1]))
            ctx_t::fail_expect(t.text + " text \"" + unquote(a[1]) + "\"", "\"" + x->value + "\"");
    });
    add("expect sprite", "TARGET ASSET", 2, 2, true, [](ctx_t& ctx, const args_t& a) {
        auto t = ctx.resolve(a[0]);
        auto* img = t.find<engine::image>();
        if (!img) throw scenario_error(t.text + " has no image");
        auto& want = asset_of(ctx, a[1]);
        // Sprites are compared by address, so two different assets that share a name do not match.
        if (img->sprite != &want) ctx_t::fail_expect(t.text + " sprite " + want.name(), asset_name(img->sprite));
    });
    add("expect texture", "TARGET ASSET", 2, 2, true, [](ctx_t& ctx, const args_t& a) {
        auto t = ctx.resolve(a[0]);
        // The material comes either from the target itself, when it names a material asset, or
        // from the object's mesh renderer. The kind() test is what makes the static_cast valid. A
        // renderer with an empty material slot ends in the same error as a target with no
        // renderer.
        engine::material* m = nullptr;
        if (t.res && t.res->kind() == engine::asset_kind::material)
            m = static_cast<engine::material*>(t.res);
        else if (auto* mr = t.find<engine::mesh_renderer>())
            m = mr->material;
        if (!m) throw scenario_error(t.text + " names no material");
        auto& want = asset_of(ctx, a[1]);
        if (m->main_texture != &want)
            ctx_t::fail_expect(m->name() + " texture " + want.name(), asset_name(m->main_texture));
    });
    add("expect sky", "ASSET", 1, 1, true, [](ctx_t& ctx, const args_t& a) {
        auto& want = asset_of(ctx, a[0]);
        // The slot may be null, which simply fails the comparison and is reported as "none".
        auto* got = ctx.rt().render().sky;
        if (got != &want) ctx_t::fail_expect("sky " + want.name(), asset_name(got));
    });
    add("expect playing", "TARGET true|false", 2, 2, true, [](ctx_t& ctx, const args_t& a) {
        auto t = ctx.resolve(a[0]);
        auto* s = t.find<engine::audio_source>();
        if (!s) throw scenario_error(t.text + " has no audio source");
        bool want = ctx_t::parse_bool(a[1]);
        bool got = s->playing();
        if (want != got) ctx_t::fail_expect(t.text + " playing " + yes_no(want), yes_no(got));
    });
    add("expect volume", "X", 1, 1, true, [](ctx_t& ctx, const args_t& a) {
        expect_number("volume", ctx_t::parse_number(a[0]), ctx.rt().listener_volume());
    });
    add("expect timescale", "X", 1, 1, true, [](ctx_t& ctx, const args_t& a) {
        expect_number("time scale", ctx_t::parse_number(a[0]), ctx.rt().time_scale());
    });
    add("expect ambient", "X", 1, 1, true, [](ctx_t& ctx, const args_t& a) {
        expect_number("ambient", ctx_t::parse_number(a[0]), ctx.rt().render().ambient_intensity);
    });
    add("expect farclip", "TARGET X", 2, 2, true, [](ctx_t& ctx, const args_t& a) {
        auto t = ctx.resolve(a[0]);
        auto* cam = t.find<engine::camera>();
        if (!cam) throw scenario_error(t.text + " has no camera");
        expect_number(t.text + " far clip", ctx_t::parse_number(a[1]), cam->far_clip);
    });
    add("expect kinematic", "true|false", 1, 1, true, [](ctx_t& ctx, const args_t& a) {
        auto* rb = ctx.player().get_component<engine::rigid_body>();
        if (!rb) throw scenario_error("the player's vehicle has no rigid body");
        bool want = ctx_t::parse_bool(a[0]);
        if (rb->is_kinematic() != want) ctx_t::fail_expect("kinematic " + yes_no(want), yes_no(rb->is_kinematic()));
    });
    add("expect at", "TARGET", 1, 1, true, [](ctx_t& ctx, const args_t& a) {
        auto t = ctx.resolve(a[0]);
        auto& to = object_of(t);
        auto& p = ctx.player();
        // This is the straight-line distance, so a difference in height counts as much as one on
        // the ground.
        const float dist = glm::length(p.position() - to.position());
        // Heading is the angle of the forward axis (+z) around the vertical: facing +z gives 0 and
        // facing +x gives 90 degrees. Height is left out of it by using only x and z.
        auto heading = [](glm::quat q) {
            glm::vec3 f = q * glm::vec3(0, 0, 1);
            return std::atan2(f.x, f.z);
        };
        float dh = std::fabs(heading(p.rotation()) - heading(to.rotation()));
        // Headings lie between -180 and 180 degrees, so the plain difference can go the long way
        // round. For 179.5 and -179.5 it is 359, which this turns into 1.
        if (dh > glm::pi<float>()) dh = 2 * glm::pi<float>() - dh;
        // Both limits have to hold: at most half a unit of distance and at most two degrees of
        // heading.
        if (dist > 0.5f || glm::degrees(dh) > 2.0f) {
            char got[128];
            std::snprintf(got, sizeof got, "%.2f units away, heading off by %.1f degrees", dist, glm::degrees(dh));
            ctx_t::fail_expect("the vehicle at " + t.text, got);
        }
    });
    add("expect log", "\"S\"", 1, 1, false, [](ctx_t& ctx, const args_t& a) {
        // The log and the device belong to the context and not to a run, so these expectations can
        // be used before `start`.
        if (!ctx.log().contains(unquote(a[0])))
            ctx_t::fail_expect("log line \"" + unquote(a[0]) + "\"", "no such line");
    });
    add("expect nolog", "\"S\"", 1, 1, false, [](ctx_t& ctx, const args_t& a) {
        if (ctx.log().contains(unquote(a[0]))) ctx_t::fail_expect("no log line \"" + unquote(a[0]) + "\"", "the line");
    });
    add("expect vibrations", "N", 1, 1, false, [](ctx_t& ctx, const args_t& a) {
        auto want = parse_int32(a[0]);
        if (ctx.dev().vibrations() != want)
            ctx_t::fail_expect(std::to_string(want) + " vibrations", std::to_string(ctx.dev().vibrations()));
    });
    add("expect url", "\"S\"", 1, 1, false, [](ctx_t& ctx, const args_t& a) {
        if (ctx.dev().last_url() != unquote(a[0]))
            ctx_t::fail_expect("url \"" + unquote(a[0]) + "\"", "\"" + ctx.dev().last_url() + "\"");
    });
    add("expect quit", "", 0, 0, false, [](ctx_t& ctx, const args_t&) {
        if (!ctx.dev().quit_requested()) ctx_t::fail_expect("a quit", "none");
    });
    return v;
}

// Nothing refers to this object by name; constructing it is what passes the table on. The unnamed
// namespace keeps it apart from registrars of the same name elsewhere.
const command_registrar registrar(core_commands());

}  // namespace
}  // namespace headless
