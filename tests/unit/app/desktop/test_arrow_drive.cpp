// A player who drives with the keys and only follows the route arrow: pick level 1 from
// the outside camera and parking level 1 from the cab, on the real road with the real
// bus, keys turning the wheels at the bus's own pace. The level completes, the bus stays
// near its route and on the road, and it takes about as long as the autopilot.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "app/desktop/input_router.h"
#include "app/headless/scenario.h"
#include "engine/object.h"
#include "engine/settings_store.h"
#include "engine/type_registry.h"
#include "game/level/autopilot_route.h"
#include "game/level/gameplay.h"
#include "platform/minimap_view.h"
#include "platform/route_guide.h"
#include "platform/steering_law.h"
#include "platform/vehicle_controller.h"
#include "support/temp_folder.h"

namespace {

using ev = platform::route_guidance::event;

struct drive_result {
    bool completed = false;
    double seconds = 0;
    float worst_off_route = 0;
    float worst_off_road = 0;  // how far the bus's centre was outside every road, m
};

// 0 on a road, else the distance to the nearest one.
float off_road(const std::vector<platform::minimap_road>& roads, glm::vec2 p) {
    if (roads.empty()) return 0.0f;
    float best = 1e9f;
    for (const auto& r : roads) {
        const float h = glm::radians(r.heading);
        const glm::vec2 along(std::sin(h), std::cos(h)), across(std::cos(h), -std::sin(h)), d = p - r.centre;
        const float x = std::max(0.0f, std::fabs(glm::dot(d, across)) - r.half.x);
        const float y = std::max(0.0f, std::fabs(glm::dot(d, along)) - r.half.y);
        best = std::min(best, std::sqrt(x * x + y * y));
    }
    return best;
}

float off_route(const std::vector<platform::route_stop_point>& pts, glm::vec2 start, glm::vec2 p) {
    float best = glm::length(p - start);
    glm::vec2 a = start;
    for (const auto& q : pts) {
        const glm::vec2 leg = q.at - a;
        const float len2 = glm::dot(leg, leg);
        const float t = len2 > 1e-6f ? std::clamp(glm::dot(p - a, leg) / len2, 0.0f, 1.0f) : 0.0f;
        best = std::min(best, glm::length(p - (a + leg * t)));
        a = q.at;
    }
    return best;
}

drive_result drive_by_the_arrow(int mode, int level, bool cab) {
    const support::temp_folder data_temp{"hr-arrow-drive"};
    const std::filesystem::path data = data_temp.path();
    drive_result out;
    {
        auto& types = engine::type_registry::instance();
        types.find_static("mainmanu", "formode")->set(nlohmann::json(mode));
        types.find_static("mainmanu", mode == 1 ? "pk_levelno" : "pr_levelno")->set(nlohmann::json(level));
        types.find_static("mainmanu", "forbus")->set(nlohmann::json(1));
        headless::scenario_context ctx(HR_SOURCE_ASSETS, data, "arrow");
        ctx.start_run("");
        ctx.rt().store().write("coins", 1000);
        ctx.rt().load_scene("gameplay");
        ctx.advance_frames(2);
        auto& rt = ctx.rt();
        auto* level_ctl = rt.find_all<gameplay>().front();
        platform::vehicle_controller& car = *level_ctl->strt;
        const autopilot_route* route = nullptr;
        for (auto* r : rt.find_all<autopilot_route>())
            if (r->active_and_enabled()) route = r;
        std::vector<platform::route_stop_point> pts;
        for (auto* o : route->points) {
            const auto* ap = o->get_component<autopilot_point>();
            pts.push_back({{o->position().x, o->position().z}, ap && ap->reverse});
        }
        platform::route_guide guide(pts);
        platform::minimap_view view(rt);
        const glm::vec2 start = *view.vehicle();

        auto press = [&](const char* method) { return desktop::input_router::press_bound(rt, method); };
        press("startbus");
        ctx.advance_frames(130);
        press("seat");
        if (cab) press("switchcamera");
        float key = 0.0f;
        const double dt = headless::scenario_context::frame_dt;
        bool reversing = false;
        for (int frame = 0; frame < 60 * 600; ++frame) {
            if ((level_ctl->pk_cmpltpanel && level_ctl->pk_cmpltpanel->active_in_hierarchy()) ||
                (level_ctl->pr_cmpltpanel && level_ctl->pr_cmpltpanel->active_in_hierarchy())) {
                out.completed = true;
                out.seconds = frame * dt;
                break;
            }
            // What a player does with the panels and the held bus: pays the toll, opens the door.
            if (frame % 30 == 0) {
                press("coin");
                press("opendoor");
            }
            std::vector<platform::route_sight> sights;
            for (const auto& m : view.markers())
                if (m.on_the_way) sights.push_back({m.xz, m.label});
            const auto g = guide.update(*view.vehicle(), *view.vehicle_heading(), sights);
            if (g.reverse != reversing && car.speed_kmh() < 1.0f) {
                press(g.reverse ? "downn" : "upp");
                reversing = g.reverse;
            }
            // Steering keys, tapped as a player does to hold the wheel about where the arrow
            // asks: more lock the farther it points off the nose.
            const float target = std::clamp(g.bearing / 25.0f, -1.0f, 1.0f);
            key = platform::follow_key_steer(key, g.reverse ? -target : target, float(dt), car.steer_seconds);
            car.steer = key;
            // Speed keys: about 30 km/h, slower near a turn, a change of direction or the end.
            float want = g.reverse ? 6.0f : 30.0f;
            if (g.next != ev::none && g.distance < 50.0f) want = std::min(want, 12.0f);
            if ((g.next == ev::end || g.next == ev::sight || g.next == ev::reverse || g.next == ev::forward) &&
                g.distance < 15.0f)
                want = std::min(want, 6.0f);
            if (std::fabs(g.bearing) > 30.0f) want = std::min(want, 10.0f);
            const float v = car.speed_kmh();
            const bool accelerate = v<want - 1.0f, slow = v> want + 3.0f;
            // The keys as the desktop sends them: in REV accelerate drives through the brake.
            car.throttle = car.reverse_allowed ? (slow ? 1.0f : 0.0f) : (accelerate ? 1.0f : 0.0f);
            car.brake = car.reverse_allowed ? (accelerate ? 1.0f : 0.0f) : (slow ? 1.0f : 0.0f);
            ctx.advance_frames(1);
            out.worst_off_route = std::max(out.worst_off_route, off_route(pts, start, *view.vehicle()));
            const float o = off_road(view.roads(), *view.vehicle());
            out.worst_off_road = std::max(out.worst_off_road, o);
        }
    }
    return out;
}

TEST(arrow_drive, pick_level_1_from_outside) {
    const auto r = drive_by_the_arrow(1, 1, false);
    EXPECT_TRUE(r.completed);
    EXPECT_LT(r.worst_off_route, 6.0f);
    // The roads meet at square corners; a bus cuts across where a real junction's kerb
    // would be rounded, never farther.
    EXPECT_LT(r.worst_off_road, 1.5f) << "the bus's centre left the road";
    EXPECT_LT(r.seconds, 400.0) << "about the autopilot's time";
    std::printf("pick 1 by the arrow: %.0f s, at most %.1f m off the route, %.1f m off the road\n", r.seconds,
                double(r.worst_off_route), double(r.worst_off_road));
}

TEST(arrow_drive, parking_level_1_from_the_cab) {
    const auto r = drive_by_the_arrow(2, 1, true);
    EXPECT_TRUE(r.completed);
    EXPECT_LT(r.worst_off_route, 4.0f);
    EXPECT_LT(r.seconds, 200.0);
    std::printf("parking 1 by the arrow: %.0f s, at most %.1f m off the route\n", r.seconds, double(r.worst_off_route));
}

}  // namespace
