// The handling benchmark: each vehicle on a flat pad, driven by a cruise control that
// holds the speed while the steering goes as the keyboard moves it.
#include "app/headless/handling.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/gtc/quaternion.hpp>
#include <iostream>

#include "app/headless/scenario.h"
#include "engine/collider.h"
#include "engine/diagnostic_log.h"
#include "engine/object.h"
#include "engine/rigid_body.h"
#include "game/front_end.h"
#include "platform/steering_law.h"
#include "platform/vehicle_controller.h"

namespace headless {

namespace {

// Drives one vehicle at a time through a fixed series of manoeuvres on an added flat pad and
// prints the figures beside their goals. measure_handling loads the driving scene in a fresh
// context, finds the player's vehicle and hands it to bench_drive, which sets the pedals and steps
// the game one frame, 1/60 s, at a time. Each manoeuvre begins with reset or launch, because
// pedals, steering and reverse choice stay in the controller from one to the next. run_handling
// repeats this for vehicles 1 to 3.
constexpr float kmh = 1.0f / 3.6f;
constexpr float g = 9.81f;
// Far outside the town and its ground, so nothing but the pad is under or near the wheels.
constexpr glm::vec3 pad_centre{9000.0f, 0.0f, 9000.0f};

// Holds references only, so the context and the controller must outlive it.
class bench_drive {
public:
    bench_drive(scenario_context& ctx, platform::vehicle_controller& car) : ctx_(ctx), car_(car) {}

    // Back to the pad's centre, standing, facing +z, wheels straight.
    void reset() {
        car_.throttle = car_.brake = car_.steer = 0.0f;
        car_.reverse_allowed = false;
        auto& o = car_.owner();
        // Dropped from 1 m up, with the inputs already cleared so that it settles undriven.
        o.set_position(pad_centre + glm::vec3(0, 1.0f, 0));
        o.set_rotation(glm::quat(1, 0, 0, 0));
        car_.body()->set_velocity({0, 0, 0});
        run(1.5);
        // Landing may turn the body or set it moving, so both are put right before a last half
        // second of rest. The position is not restored, which is why the figures use distances
        // between points and never the pad's centre.
        o.set_rotation(glm::quat(1, 0, 0, 0));
        car_.body()->set_velocity({0, 0, 0});
        run(0.5);
    }
    // Moving straight ahead at `v` m/s, as if it had been driven up to it.
    void launch(float v) {
        reset();
        // The speed is given along the body's own forward axis; the second of cruising then lets
        // it settle before anything is measured.
        car_.body()->set_velocity(car_.owner().rotation() * glm::vec3(0, 0, v));
        for (int i = 0; i < 60; ++i) {
            cruise(v);
            frame();
        }
    }
    // Throttle and brake to hold `v` m/s forward.
    void cruise(float v) {
        // Positive when too slow. At the wanted speed the throttle is 0.3; 0.875 m/s too slow
        // gives full throttle, 0.375 too fast gives none. The brake waits until 0.5 too fast, so
        // the two never work together; 1 m/s too fast brakes at 0.3.
        const float err = v - car_.forward_speed();
        car_.throttle = std::clamp(0.3f + 0.8f * err, 0.0f, 1.0f);
        car_.brake = err < -0.5f ? std::clamp(-0.3f * err, 0.0f, 1.0f) : 0.0f;
    }
    void frame() { ctx_.advance_frames(1); }
    // Adding 0.5 rounds to the nearest frame, so a product just under 90 does not lose one.
    void run(double seconds) { ctx_.advance_frames(std::uint64_t(seconds * 60.0 + 0.5)); }
    float speed() const { return car_.speed_kmh() * kmh; }
    float yaw_rate() const { return car_.body()->angular_velocity().y; }
    // Angle between the body's up axis and the vertical, so pitch counts too and the side is lost.
    // The clamp keeps a rounding error above 1 from making acos return NaN.
    float roll_degrees() const {
        const glm::vec3 up = car_.owner().rotation() * glm::vec3(0, 1, 0);
        return glm::degrees(std::acos(std::clamp(up.y, -1.0f, 1.0f)));
    }
    glm::vec3 outer_front_wheel() const {
        // Turning right (positive steer): the outer front wheel is the left one.
        return car_.owner().position() +
               car_.owner().rotation() * glm::vec3(-0.5f * car_.track, 0, 0.5f * car_.wheelbase);
    }

private:
    scenario_context& ctx_;
    platform::vehicle_controller& car_;
};

}  // namespace

handling_figures measure_handling(const std::filesystem::path& assets_dir, int vehicle, bool verbose) {
    // mkdtemp writes the real name over the X's, so the path is taken from this string after the
    // call.
    std::string tmpl = (std::filesystem::temp_directory_path() / "heavyroute-handling-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw scenario_error("cannot make a temporary folder");
    const std::filesystem::path data_dir = tmpl;
    // Declared before the context and therefore destroyed after it, also when something throws:
    // the folder goes once nothing in the context uses it. The error code keeps a failed removal
    // from throwing in a destructor.
    struct cleanup {
        std::filesystem::path dir;
        ~cleanup() {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    } tidy{data_dir};

    handling_figures out;
    out.vehicle = vehicle;
    scenario_context ctx(assets_dir, data_dir, "handling");
    ctx.log().set_echo(verbose);
    ctx.start_run("");
    front_end::choose_level({1, 1}, vehicle);
    auto& rt = ctx.rt();
    const std::string level = front_end::level_scene;
    rt.load_scene(level);
    // The load happens at the end of a frame, so the scene and its vehicle can be looked up only
    // after this.
    ctx.advance_frames(2);
    if (rt.active_scene() != level) throw scenario_error("the \"" + level + "\" scene did not load");
    auto* car = ctx.player().get_component<platform::vehicle_controller>();
    if (!car || !car->body()) throw scenario_error("the player's vehicle has no vehicle controller");

    // Must exist before the first reset, which would otherwise drop the vehicle into empty space.
    auto& pad = rt.create_object("handling_pad");
    pad.set_position(pad_centre);
    auto c = std::make_unique<engine::collider>();
    c->kind = "mesh";
    c->size = {1500.0f, 0.0f, 1500.0f};
    pad.add_component(std::move(c));

    bench_drive d(ctx, *car);
    d.reset();
    car->engine_running = true;
    out.mass = car->body()->mass;

    // Turning circle: a crawl at full lock for a little more than one full turn.
    {
        d.reset();
        car->steer = 1.0f;
        std::vector<glm::vec3> trail;
        float turned = 0.0f;
        // Adds up the yaw until about 29 degrees past a full turn, so the trail closes. The 90 s
        // limit ends the loop for a vehicle that hardly turns; at 4 km/h it allows about 100 m of
        // travel.
        for (int i = 0; i < 60 * 90 && turned < 2.0f * 3.14159f + 0.5f; ++i) {
            d.cruise(4.0f * kmh);
            d.frame();
            turned += std::fabs(d.yaw_rate()) / 60.0f;
            trail.push_back(d.outer_front_wheel());
        }
        // The greatest distance between two trail points is the diameter, with no need to find the
        // centre. Taking every fourth point cuts the pairs to a sixteenth.
        float widest = 0.0f;
        for (std::size_t a = 0; a < trail.size(); a += 4)
            for (std::size_t b = a; b < trail.size(); b += 4) {
                const glm::vec3 ab = trail[b] - trail[a];
                widest = std::max(widest, std::sqrt(ab.x * ab.x + ab.z * ab.z));
            }
        // The kerb meets the outside of the tyre, a tyre's half-width beyond its middle.
        out.turning_circle = widest + 0.3f;
    }

    // Full key steering held at three speeds.
    for (int s = 0; s < 3; ++s) {
        const float v = handling_speeds[s] * kmh;
        d.launch(v);
        float key = 0.0f;
        for (int i = 1; i <= 3 * 60; ++i) {
            key = platform::follow_key_steer(key, 1.0f, 1.0f / 60.0f, car->steer_seconds);
            car->steer = key;
            d.cruise(v);
            d.frame();
            out.max_roll = std::max(out.max_roll, d.roll_degrees());
            // i counts finished frames from 1, so 60 is the state after 1 s and 180 after 3 s;
            // other frames only feed max_roll.
            const int at = i == 60 ? 0 : i == 180 ? 1 : -1;
            if (at < 0) continue;
            out.yaw_rate[s][at] = glm::degrees(std::fabs(d.yaw_rate()));
            // Sideways acceleration in a steady turn is yaw rate times speed: 0.35 rad/s at 8.33
            // m/s (30 km/h) is 2.9 m/s², about 0.3 g.
            out.lateral_g[s][at] = std::fabs(d.yaw_rate()) * d.speed() / g;
        }
        car->steer = 0.0f;
    }

    // 0 to 50 km/h at full throttle.
    {
        d.reset();
        car->throttle = 1.0f;
        // If a minute passes without reaching the speed, zero_to_50 keeps its 0, which
        // run_handling prints as "over 60 s".
        for (int i = 1; i <= 60 * 60; ++i) {
            d.frame();
            if (car->forward_speed() >= 50.0f * kmh) {
                out.zero_to_50 = float(i) / 60.0f;
                break;
            }
        }
    }

    // Full brake from 50 km/h.
    {
        d.launch(50.0f * kmh);
        const glm::vec3 from = car->owner().position();
        car->throttle = 0.0f;
        car->brake = 1.0f;
        // Below 0.1 m/s counts as stopped; the 20 s limit covers a vehicle that never gets there.
        for (int i = 0; i < 60 * 20 && d.speed() > 0.1f; ++i) d.frame();
        const glm::vec3 gone = car->owner().position() - from;
        out.stop_from_50 = std::sqrt(gone.x * gone.x + gone.z * gone.z);
    }

    // Reverse: REV chosen and the accelerate key held (it drives through the brake input
    // in reverse, as the desktop input sends it).
    {
        d.reset();
        car->reverse_allowed = true;
        car->brake = 1.0f;
        d.run(3.0);
        out.reverse_after_3s = car->speed_kmh();
        // Continues the same run, so the top speed is the one reached 10 s after the start.
        d.run(7.0);
        out.reverse_top = car->speed_kmh();
        car->brake = 0.0f;
        car->reverse_allowed = false;
    }
    return out;
}

// The goals are text for the reader: no figure is compared with them, and a missed goal still
// returns 0. A failure ends the run at once, leaving the tables already printed.
int run_handling(const std::filesystem::path& assets_dir, bool verbose) {
    static const char* const names[] = {"bus (vehicle 1)", "cargo truck (vehicle 2)", "heavy truck (vehicle 3)"};
    int code = 0;
    for (int v = 1; v <= 3; ++v) {
        handling_figures f;
        try {
            f = measure_handling(assets_dir, v, verbose);
        } catch (const std::exception& e) {
            std::cerr << "heavyroute: --handling: " << e.what() << "\n";
            return 1;
        }
        const bool bus = v == 1;
        std::printf("%s, %.0f kg\n", names[v - 1], double(f.mass));
        std::printf("  %-46s %14s   %s\n", "figure", "measured", "goal");
        auto row = [](const char* what, const char* value, const char* goal) {
            std::printf("  %-46s %14s   %s\n", what, value, goal);
        };
        char buf[64], what[96];
        std::snprintf(buf, sizeof buf, "%.1f m", double(f.turning_circle));
        row("turning circle, kerb to kerb, full lock", buf, bus ? "21 to 24 m" : "wider than the bus");
        for (int s = 0; s < 3; ++s)
            for (int t = 0; t < 2; ++t) {
                std::snprintf(what, sizeof what, "full keyboard steer at %.0f km/h, after %d s",
                              double(handling_speeds[s]), t == 0 ? 1 : 3);
                std::snprintf(buf, sizeof buf, "%4.1f deg/s %4.2f g", double(f.yaw_rate[s][t]),
                              double(f.lateral_g[s][t]));
                // Only the 50 km/h turn after 3 s has a goal that depends on the vehicle; the
                // slower ones share the 0.3 g limit.
                const char* goal = s == 2 && t == 1 ? (bus ? "about 0.3 g" : "below the bus")
                                   : t == 1         ? "0.3 g or less"
                                                    : "rising gently";
                row(what, buf, goal);
            }
        std::snprintf(buf, sizeof buf, "%.1f deg", double(f.max_roll));
        row("most body roll in those turns", buf, "no roll-over (under 10 deg)");
        if (f.zero_to_50 > 0)
            std::snprintf(buf, sizeof buf, "%.1f s", double(f.zero_to_50));
        else
            std::snprintf(buf, sizeof buf, "over 60 s");
        row("0 to 50 km/h, full throttle", buf,
            bus ? "reported (torque and gears as the game sets)" : "slower than the bus");
        std::snprintf(buf, sizeof buf, "%.1f m", double(f.stop_from_50));
        row("stopping distance from 50 km/h, full brake", buf, bus ? "15 to 20 m" : "reported");
        std::snprintf(buf, sizeof buf, "%.1f km/h", double(f.reverse_after_3s));
        row("reverse speed after 3 s, accelerate in REV", buf, "8 to 10 km/h");
        std::snprintf(buf, sizeof buf, "%.1f km/h", double(f.reverse_top));
        row("reverse top speed", buf, "8 to 10 km/h");
        std::printf("\n");
    }
    return code;
}

}  // namespace headless
