// Checks over the game's own scene files, the faults a player meets that no single
// level's scenario would notice: a sound, sprite or model that a scene names but the
// assets do not hold, a traffic car that comes to rest in the lane the bus must take,
// a garage whose models sink through the turntable or whose lock lets SELECT show, and
// an end view seen from inside a building.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/headless/scenario.h"
#include "engine/collider.h"
#include "engine/image.h"
#include "engine/mesh_renderer.h"
#include "engine/object.h"
#include "engine/rigid_body.h"
#include "engine/runtime.h"
#include "engine/text.h"
#include "engine/type_registry.h"
#include "engine/ui_rect.h"
#include "game/level/autopilot_route.h"
#include "platform/waypoint_follower.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

bool names_a_file(const std::string& s) {
    for (const char* ext : {".wav", ".ogg", ".png", ".jpg", ".glb", ".gltf", ".obj", ".bin"})
        if (s.size() > std::string(ext).size() &&
            s.compare(s.size() - std::string(ext).size(), std::string::npos, ext) == 0)
            return true;
    return false;
}

void files_named(const nlohmann::json& j, const std::string& where, std::vector<std::string>& out) {
    if (j.is_string()) {
        if (names_a_file(j.get<std::string>())) out.push_back(j.get<std::string>() + " (" + where + ")");
    } else if (j.is_object()) {
        for (auto& [k, v] : j.items()) files_named(v, where + "/" + k, out);
    } else if (j.is_array()) {
        for (std::size_t i = 0; i < j.size(); ++i) files_named(j[i], where + "/" + std::to_string(i), out);
    }
}

// Every clip, sprite, texture and model file that a shipped scene or scene part names is
// in the assets, so a level never runs silent or blank for want of a file.
TEST(shipped_scenes, every_file_they_name_is_in_the_assets) {
    const fs::path assets = HR_SOURCE_ASSETS;
    std::vector<std::string> named, missing;
    int scenes = 0;
    for (auto& e : fs::recursive_directory_iterator(assets / "scenes")) {
        if (e.path().extension() != ".json") continue;
        std::ifstream in(e.path());
        const auto j = nlohmann::json::parse(in);
        ++scenes;
        std::vector<std::string> here;
        files_named(j, fs::relative(e.path(), assets).string(), here);
        for (auto& f : here) {
            named.push_back(f);
            if (!fs::is_regular_file(assets / f.substr(0, f.find(" (")))) missing.push_back(f);
        }
    }
    EXPECT_GT(scenes, 20);
    EXPECT_GT(named.size(), 20u);
    std::string list;
    for (auto& m : missing) list += "\n  " + m;
    EXPECT_TRUE(missing.empty()) << "missing:" << list;
}

float distance_to_route(glm::vec3 p, const std::vector<engine::object*>& points) {
    float best = 1e9f;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const glm::vec2 a{points[i]->position().x, points[i]->position().z};
        const glm::vec2 b{points[i + 1]->position().x, points[i + 1]->position().z};
        const glm::vec2 q{p.x, p.z};
        const glm::vec2 ab = b - a;
        const float len2 = glm::dot(ab, ab);
        const float t = len2 > 0 ? glm::clamp(glm::dot(q - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        best = std::min(best, glm::length(q - (a + t * ab)));
    }
    return best;
}

const engine::object* level_group_of(const engine::object* o) {
    for (; o; o = o->parent())
        if (o->parent() && o->parent()->name() == "Levels") return o;
    return nullptr;
}

// A traffic car that ends its drive stands there for the rest of the level: its resting
// place must lie clear of the bus's lane, on every level whose route it can meet. A
// level's own cars are held to that level's route; the town's cars to every route.
TEST(shipped_scenes_levels, no_traffic_car_comes_to_rest_in_the_buss_lane) {
    // Lane half-width of the bus plus a car's half-width and a little room between.
    constexpr float clear = 4.5f;
    const support::temp_folder data_temp{"hr-levels-test"};
    const fs::path data = data_temp.path();
    {
        headless::scenario_context ctx(HR_SOURCE_ASSETS, data, "levels");
        ctx.start_run("gameplay");
        std::vector<std::pair<const engine::object*, autopilot_route*>> routes;
        std::vector<platform::waypoint_follower*> followers;
        std::function<void(engine::object&)> walk = [&](engine::object& o) {
            if (auto* r = o.get_component<autopilot_route>()) routes.push_back({level_group_of(&o), r});
            if (auto* f = o.get_component<platform::waypoint_follower>()) followers.push_back(f);
            for (auto& c : o.children()) walk(*c);
        };
        for (auto* root : ctx.rt().roots()) walk(*root);
        ASSERT_EQ(routes.size(), 20u);
        int resting = 0;
        for (auto* f : followers) {
            if (f->loop || f->waypoints.empty()) continue;
            const engine::object* group = level_group_of(&f->owner());
            if (f->owner().name() == "train") continue;  // on its rails, never on the road
            ++resting;
            const glm::vec3 rest = f->waypoints.back()->position();
            for (auto& [route_group, route] : routes) {
                if (group ? route_group != group : route_group->name().rfind("pk_", 0) != 0) continue;
                EXPECT_GE(distance_to_route(rest, route->points), clear)
                    << f->owner().path() << " rests at (" << rest.x << ", " << rest.z << ") in the lane of "
                    << route_group->name();
            }
        }
        EXPECT_GT(resting, 10);
    }
}

// The three vehicles stand on the garage's turntable, wheels on its top and every corner
// of their box over it; the lock over SELECT hides it whole; the captions name the
// vehicle only, as the price goes with the buy button and so away once bought.
TEST(shipped_scenes, the_garage_shows_its_vehicles_on_the_turntable_and_its_locks_whole) {
    const support::temp_folder data_temp{"hr-garage-test"};
    const fs::path data = data_temp.path();
    {
        headless::scenario_context ctx(HR_SOURCE_ASSETS, data, "garage");
        ctx.start_run("mainmanu");
        auto& rt = ctx.rt();
        // The vehicles are models standing on their wheels at their origins; the turntable
        // is a model too: its top and its radius are those of its bounds.
        auto bounds_of = [](const engine::object& o, glm::vec3& lo, glm::vec3& hi) {
            const auto* mr = o.get_component<engine::mesh_renderer>();
            ASSERT_NE(mr, nullptr);
            ASSERT_NE(mr->loaded, nullptr) << o.path();
            mr->loaded->bounds(mr->node_index, lo, hi);
        };
        const auto* disc_object = rt.find_object("/Garage/turntable");
        ASSERT_NE(disc_object, nullptr);
        glm::vec3 dlo, dhi;
        bounds_of(*disc_object, dlo, dhi);
        const float top = disc_object->position().y + dhi.y, radius = dhi.x;
        for (const char* name : {"t1", "t2", "t3"}) {
            const auto* t = rt.find_object(std::string("/Garage/") + name);
            glm::vec3 lo, hi;
            bounds_of(*t, lo, hi);
            EXPECT_NEAR(t->position().y + lo.y, top, 0.05f) << name << " does not stand on the turntable";
            for (float x : {lo.x, hi.x})
                for (float z : {lo.z, hi.z}) {
                    const glm::vec3 corner = t->rotation() * glm::vec3(x, 0, z) + t->position();
                    EXPECT_LE(glm::length(glm::vec2(corner.x, corner.z)), radius)
                        << name << " reaches past the turntable";
                }
        }
        const auto* go = rt.find_object("/Canvas/bus_selection_panel/go")->get_component<engine::ui_rect>();
        for (const char* lock : {"lockimg1", "lockimg2"}) {
            const auto* o = rt.find_object(std::string("/Canvas/bus_selection_panel/") + lock);
            const auto* r = o->get_component<engine::ui_rect>();
            EXPECT_EQ(r->anchor, go->anchor);
            EXPECT_EQ(r->offset, go->offset);
            EXPECT_GE(r->size.x, go->size.x);
            EXPECT_GE(r->size.y, go->size.y);
            EXPECT_GE(o->get_component<engine::image>()->opacity, 1.0f) << lock << " lets SELECT show through";
        }
        for (const char* caption : {"ptxt1", "ptxt2", "ptxt3"}) {
            const std::string text = rt.find_object(std::string("/Canvas/bus_selection_panel/") + caption)
                                         ->get_component<engine::text>()
                                         ->value;
            EXPECT_EQ(text.find_first_of("0123456789"), std::string::npos) << caption << ": " << text;
        }
    }
}

bool segment_meets_box(glm::vec3 a, glm::vec3 b, glm::vec3 lo, glm::vec3 hi) {
    float t0 = 0.0f, t1 = 1.0f;
    for (int i = 0; i < 3; ++i) {
        const float d = b[i] - a[i];
        if (std::abs(d) < 1e-6f) {
            if (a[i] < lo[i] || a[i] > hi[i]) return false;
            continue;
        }
        float ta = (lo[i] - a[i]) / d, tb = (hi[i] - a[i]) / d;
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

// The end view circles the bus where pick level 1 ends, between the town's buildings: in
// a whole turn no building stands between the bus and the camera, nor round the camera.
TEST(shipped_scenes, the_end_view_is_never_taken_from_behind_a_building) {
    const support::temp_folder data_temp{"hr-endview-test"};
    const fs::path data = data_temp.path();
    {
        auto& types = engine::type_registry::instance();
        for (const char* f : {"formode", "pk_levelno", "forbus"})
            types.find_static("mainmanu", f)->set(nlohmann::json(1));
        headless::scenario_context ctx(HR_SOURCE_ASSETS, data, "endview");
        ctx.start_run("gameplay");
        ctx.advance_frames(2);
        auto& rt = ctx.rt();
        auto* bus = rt.find_object("/Player");
        bus->get_component<engine::rigid_body>()->set_kinematic(true);
        bus->set_position(rt.find_object("/Levels/pk_level1/route/ap12")->position() + glm::vec3(0, 1, 0));
        ctx.advance_frames(2);
        std::vector<std::pair<glm::vec3, glm::vec3>> walls;
        for (auto& b : rt.find_object("/World/city")->children())
            if (auto* c = b->get_component<engine::collider>())
                walls.push_back({c->world_center() - c->size * 0.5f, c->world_center() + c->size * 0.5f});
        ASSERT_GT(walls.size(), 10u);
        auto* camera = rt.find_object("/Player/end_camera");
        camera->set_active(true);
        const glm::vec3 centre = bus->position();
        int blocked = 0, frames = 0;
        for (; frames < 31 * 60; ++frames) {
            ctx.advance_frames(1);
            const glm::vec3 eye = camera->position();
            for (auto& [lo, hi] : walls)
                if (segment_meets_box(centre + glm::vec3(0, 1, 0), eye, lo, hi)) ++blocked;
        }
        EXPECT_EQ(blocked, 0) << "of " << frames << " frames";
    }
}

// Parking level 1's bay lies between two parked lorries and a wall, closer to the bus than
// the end view's orbit: in a whole turn the camera neither looks at the bus through a
// lorry nor squeezes in between them, where it would see a few square metres of the
// bus's side; it rises over them instead.
TEST(shipped_scenes, the_end_view_in_a_bay_between_lorries_sees_the_whole_bus) {
    const support::temp_folder data_temp{"hr-endview-bay-test"};
    auto& types = engine::type_registry::instance();
    types.find_static("mainmanu", "formode")->set(nlohmann::json(2));
    types.find_static("mainmanu", "pr_levelno")->set(nlohmann::json(1));
    types.find_static("mainmanu", "forbus")->set(nlohmann::json(1));
    headless::scenario_context ctx(HR_SOURCE_ASSETS, data_temp.path(), "endview-bay");
    ctx.start_run("gameplay");
    ctx.advance_frames(2);
    auto& rt = ctx.rt();
    auto* bus = rt.find_object("/Player");
    bus->get_component<engine::rigid_body>()->set_kinematic(true);
    bus->set_position(rt.find_object("/Levels/pr_level1/bay")->position() + glm::vec3(0, 1, 0));
    bus->set_rotation(glm::quat(1, 0, 0, 0));
    ctx.advance_frames(2);
    std::vector<std::pair<glm::vec3, glm::vec3>> obstacles;
    std::function<void(engine::object&)> gather = [&](engine::object& o) {
        for (auto& comp : o.components())
            if (auto* c = dynamic_cast<engine::collider*>(comp.get()); c && !c->is_trigger)
                obstacles.push_back({c->world_center() - c->size * 0.5f, c->world_center() + c->size * 0.5f});
        for (auto& ch : o.children()) gather(*ch);
    };
    gather(*rt.find_object("/Levels/pr_level1"));
    ASSERT_GE(obstacles.size(), 3u);
    const glm::vec3 centre = bus->position();
    auto* camera = rt.find_object("/Player/end_camera");
    camera->set_active(true);
    int close = 0, blocked = 0, frames = 0;
    for (; frames < 31 * 60; ++frames) {
        ctx.advance_frames(1);
        const glm::vec3 eye = camera->position();
        // The 12 m bus is whole in the picture from 7 m off its centre or more.
        if (glm::length(eye - (centre + glm::vec3(0, 1, 0))) < 7.0f) ++close;
        for (auto& [lo, hi] : obstacles)
            if (segment_meets_box(centre + glm::vec3(0, 1, 0), eye, lo, hi)) ++blocked;
    }
    EXPECT_EQ(close, 0) << "of " << frames << " frames";
    EXPECT_EQ(blocked, 0) << "of " << frames << " frames";
}

}  // namespace
