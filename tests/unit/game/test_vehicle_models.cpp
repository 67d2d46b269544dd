// The game's models in its scenes: every model a shipped scene names reads, with the
// nodes the scene names; the player's wheels steer and spin with the vehicle, every axle
// of each body; the bus's doors open at the stop after DOOR and are shut again before
// the bus moves on; the parking ground's pieces fill the boxes that stop the vehicle, and
// its floors, each stretched over the whole ground, draw no marks of their own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <glm/gtc/quaternion.hpp>

#include "app/desktop/model_meshes.h"
#include "app/desktop/texture_patterns.h"
#include "app/headless/scenario.h"
#include "engine/animator.h"
#include "engine/collider.h"
#include "engine/mesh_renderer.h"
#include "engine/runtime.h"
#include "engine/scene_loader.h"
#include "game/flow/mainmanu.h"
#include "game/level/gameplay.h"
#include "platform/vehicle_controller.h"
#include "platform/wheel_spinner.h"
#include "support/scenario_line.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class shipped_models : public ::testing::Test {
protected:
    void SetUp() override {
        ctx_ = std::make_unique<headless::scenario_context>(HR_SOURCE_ASSETS, data_.path(), "models");
    }
    void TearDown() override { ctx_.reset(); }
    void run(const std::string& line) { support::run_line(*ctx_, line); }
    void start_pick_level_1() {
        run("store levels 1");
        mainmanu::formode = 1;
        mainmanu::pk_levelno = 1;
        mainmanu::forbus = 1;
        run("start gameplay");
        run("press /Canvas/hud/start");
        run("wait 2.1");
        run("press /Canvas/hud/seat_belt");
    }
    engine::object& object(const std::string& path) {
        auto* o = ctx_->rt().find_object(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    support::temp_folder data_{"hr-models-test"};
    std::unique_ptr<headless::scenario_context> ctx_;
};

void each_object(const engine::object& o, const std::function<void(const engine::object&)>& fn) {
    fn(o);
    for (auto& c : o.children()) each_object(*c, fn);
}

TEST_F(shipped_models, every_model_a_scene_names_reads_with_its_nodes) {
    ctx_->start_run("");
    const fs::path scenes = fs::path(HR_SOURCE_ASSETS) / "scenes";
    int models = 0;
    for (const auto& name : engine::read_build_list(scenes / "build.json")) {
        engine::scene_loader loader(ctx_->rt());
        auto built = loader.load(scenes / (name + ".json"));
        ASSERT_TRUE(built) << name << ": " << loader.error();
        for (auto& root : built->roots)
            each_object(*root, [&](const engine::object& o) {
                for (auto& c : o.components())
                    if (auto* mr = dynamic_cast<const engine::mesh_renderer*>(c.get()); mr && !mr->model.empty()) {
                        ++models;
                        ASSERT_NE(mr->loaded, nullptr) << o.path();
                        if (!mr->node.empty()) {
                            EXPECT_GE(mr->node_index, 0) << o.path();
                        }
                        // What an object draws of a model is drawn by no other part of it.
                        for (auto& pose : desktop::node_poses(*mr->loaded, mr->node_index, mr->skipped))
                            EXPECT_TRUE(std::find(mr->skipped.begin(), mr->skipped.end(), pose.node) ==
                                        mr->skipped.end())
                                << o.path();
                    }
            });
    }
    EXPECT_GT(models, 100);
}

// The angle between an object's axis and the vehicle's, about the vehicle's y axis.
float yaw_to(const engine::object& o, const engine::object& vehicle, glm::vec3 axis) {
    const glm::vec3 a = glm::inverse(vehicle.rotation()) * (o.rotation() * axis);
    return glm::degrees(std::atan2(a.x, a.z));
}

TEST_F(shipped_models, front_wheels_steer_and_every_wheel_spins_with_the_speed) {
    start_pick_level_1();
    auto& player = ctx_->player();
    auto* vc = player.get_component<platform::vehicle_controller>();
    ASSERT_NE(vc, nullptr);
    run("drive 0.3 1 0");
    run("wait 1.5");
    const glm::vec3 forward(0, 0, 1);
    for (const char* w : {"/Player/wheel_fl", "/Player/wheel_fr"})
        EXPECT_GT(yaw_to(object(w), player, forward), 10.0f) << w;
    for (const char* w : {"/Player/wheel_rl", "/Player/wheel_rr"})
        EXPECT_NEAR(yaw_to(object(w), player, forward), 0.0f, 1.0f) << w;
    // Rolling: each wheel's up axis turns about its axle as the vehicle moves on.
    run("drive 1 0 0");
    run("wait 1");
    ASSERT_GT(vc->speed_kmh(), 5.0f);
    std::vector<glm::vec3> before;
    const char* wheels[] = {"/Player/wheel_fl", "/Player/wheel_fr", "/Player/wheel_rl", "/Player/wheel_rr"};
    for (const char* w : wheels)
        before.push_back(glm::inverse(player.rotation()) * (object(w).rotation() * glm::vec3(0, 1, 0)));
    run("frames 3");
    for (int i = 0; i < 4; ++i) {
        const glm::vec3 now = glm::inverse(player.rotation()) * (object(wheels[i]).rotation() * glm::vec3(0, 1, 0));
        EXPECT_GT(glm::degrees(std::acos(std::clamp(glm::dot(now, before[std::size_t(i)]), -1.0f, 1.0f))), 2.0f)
            << wheels[i];
    }
    // The brake lamps are lit while the brake is held, and only then.
    EXPECT_FALSE(object("/Player/brake_lamps").active_self());
    run("drive 0 0 1");
    run("frames 2");
    EXPECT_TRUE(object("/Player/brake_lamps").active_self());
    run("drive 0 0 0");
    run("frames 2");
    EXPECT_FALSE(object("/Player/brake_lamps").active_self());
    // The bus's destination display is its one texture: the file's PNG, kept encoded.
    const engine::model& bus = *object("/Player/bus").get_component<engine::mesh_renderer>()->loaded;
    ASSERT_EQ(bus.images.size(), 1u);
    EXPECT_EQ(bus.images[0].mime_type, "image/png");
    ASSERT_GT(bus.images[0].bytes.size(), 8u);
    EXPECT_EQ(bus.images[0].bytes[1], 'P');
    // The bus's wheels are what those objects show.
    auto* shown = object("/Player/wheel_fl/bus").get_component<engine::mesh_renderer>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->loaded->nodes[std::size_t(shown->node_index)].name, "wheel_fl");
}

// A wheel's turn about the vehicle's x axis, radians: where its up axis points in the
// vehicle's frame.
float roll_angle(const engine::object& wheel, const engine::object& vehicle) {
    const glm::vec3 up = glm::inverse(vehicle.rotation()) * (wheel.rotation() * glm::vec3(0, 1, 0));
    return std::atan2(up.z, up.y);
}

float wrapped(float a) { return std::remainder(a, 6.2831853f); }

// Every wheel of every body rolls as the physics' rear wheels do, the axles the physics
// does not place (the trucks' second rear axle, the tractor's drive axle and the
// trailer's axles) too: each wheel node of the body's model is drawn by an object of
// its own, which turns about the axle by the rear wheel's angle.
TEST_F(shipped_models, every_wheel_of_each_vehicle_rolls_with_the_speed) {
    for (int bus = 1; bus <= 3; ++bus) {
        SCOPED_TRACE("forbus " + std::to_string(bus));
        TearDown();
        SetUp();
        run("store levels 1");
        mainmanu::formode = 1;
        mainmanu::pk_levelno = 1;
        mainmanu::forbus = bus;
        run("start gameplay");
        run("press /Canvas/hud/start");
        run("wait 2.1");
        run("press /Canvas/hud/seat_belt");
        auto& player = ctx_->player();
        const engine::object* body = nullptr;
        for (const char* b : {"/Player/bus", "/Player/cargo_truck", "/Player/heavy_truck"})
            if (object(b).active_self()) body = &object(b);
        ASSERT_NE(body, nullptr);
        const auto* whole = body->get_component<engine::mesh_renderer>();
        ASSERT_NE(whole, nullptr);
        const engine::model& m = *whole->loaded;
        // Each wheel node, and the one object that draws it.
        std::vector<std::pair<std::string, const engine::object*>> wheels;
        for (std::size_t n = 0; n < m.nodes.size(); ++n) {
            if (m.nodes[n].name.rfind("wheel", 0) != 0) continue;
            EXPECT_NE(std::find(whole->skipped.begin(), whole->skipped.end(), int(n)), whole->skipped.end())
                << m.nodes[n].name << " is drawn fixed to the body";
            const engine::object* drawn = nullptr;
            each_object(player, [&](const engine::object& o) {
                if (auto* mr = o.get_component<engine::mesh_renderer>();
                    mr && mr->loaded == &m && mr->node_index == int(n))
                    drawn = &o;
            });
            ASSERT_NE(drawn, nullptr) << m.nodes[n].name;
            wheels.emplace_back(m.nodes[n].name, drawn);
        }
        EXPECT_GE(wheels.size(), 4u);
        run("drive 1 0 0");
        run("wait 2.5");
        ASSERT_GT(player.get_component<platform::vehicle_controller>()->speed_kmh(), 5.0f);
        std::vector<float> before;
        for (auto& w : wheels) before.push_back(roll_angle(*w.second, player));
        const float rear_before = roll_angle(object("/Player/wheel_rl"), player);
        run("frames 4");
        const float rear = wrapped(roll_angle(object("/Player/wheel_rl"), player) - rear_before);
        ASSERT_GT(glm::degrees(rear), 2.0f);
        for (std::size_t i = 0; i < wheels.size(); ++i) {
            const float turned = wrapped(roll_angle(*wheels[i].second, player) - before[i]);
            EXPECT_NEAR(turned, rear, 0.25f * rear) << wheels[i].first;
        }
    }
}

// The parking ground's fences, the bays' end walls and the barriers are models standing
// on the ground, each drawn where its collider stops the vehicle: no box sunk half into
// the ground, no rail the bus stops short of or drives into.
TEST_F(shipped_models, the_parking_pieces_fill_the_boxes_that_stop_the_vehicle) {
    start_pick_level_1();
    int checked = 0;
    for (auto* root : ctx_->rt().roots())
        each_object(*root, [&](const engine::object& o) {
            const std::string& n = o.name();
            if (n.rfind("fence_", 0) != 0 && n.rfind("barrier", 0) != 0 && n != "back_wall") return;
            const auto* box = o.get_component<engine::collider>();
            if (!box || box->is_trigger || box->kind != "box") return;
            // The model is on the object itself, or on a child turned to lie along it.
            const engine::mesh_renderer* mr = o.get_component<engine::mesh_renderer>();
            glm::quat turn(1, 0, 0, 0);
            for (auto& c : o.children())
                if (!mr && c->get_component<engine::mesh_renderer>()) {
                    mr = c->get_component<engine::mesh_renderer>();
                    turn = c->local_rotation();
                }
            ASSERT_NE(mr, nullptr) << o.path();
            ASSERT_NE(mr->loaded, nullptr) << o.path() << " is drawn as a shape";
            glm::vec3 lo, hi;
            mr->loaded->bounds(mr->node_index, lo, hi);
            const glm::vec3 a = turn * lo, b = turn * hi;
            lo = glm::min(a, b);
            hi = glm::max(a, b);
            const glm::vec3 clo = box->center - box->size * 0.5f, chi = box->center + box->size * 0.5f;
            EXPECT_NEAR(lo.y, 0.0f, 0.02f) << o.path();
            for (int k = 0; k < 3; ++k) {
                // Within the box, and reaching its sides: a tenth of its size or 0.1 m short.
                const float slack = std::max(0.1f, box->size[k] * 0.1f);
                EXPECT_GT(lo[k], clo[k] - 0.1f) << o.path() << " axis " << k;
                EXPECT_LT(hi[k], chi[k] + 0.1f) << o.path() << " axis " << k;
                EXPECT_LT(lo[k], clo[k] + slack) << o.path() << " axis " << k;
                EXPECT_GT(hi[k], chi[k] - slack) << o.path() << " axis " << k;
            }
            ++checked;
        });
    // Four fences, every parking level's end wall and its barriers.
    EXPECT_GE(checked, 4 + 10 + 8);
}

// Set-up lays one of four textures on the parking floor, once over the whole 300 m
// ground: a pattern of lines or bricks would be bands metres wide (a bay pattern once
// drew a white one down the middle of the lanes). The floors are plain surfaces; the
// lines are painted by the ground's markings and the bays.
TEST_F(shipped_models, the_parking_floors_draw_no_marks_of_their_own) {
    start_pick_level_1();
    auto* g = ctx_->player().get_component<gameplay>();
    ASSERT_NE(g, nullptr);
    for (const engine::texture* t : {g->ftexture1, g->ftexture2, g->ftexture3, g->ftexture4}) {
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->file.empty()) << t->name();
        const desktop::rgba_image img = desktop::make_pattern(t->pattern, t->color_a, t->color_b);
        float lo = 1.0f, hi = 0.0f;
        for (std::size_t i = 0; i + 3 < img.pixels.size(); i += 4) {
            const float l = (0.3f * img.pixels[i] + 0.59f * img.pixels[i + 1] + 0.11f * img.pixels[i + 2]) / 255.0f;
            lo = std::min(lo, l);
            hi = std::max(hi, l);
        }
        EXPECT_LT(hi - lo, 0.2f) << t->name() << " (" << t->pattern << ")";
    }
}

TEST_F(shipped_models, traffic_cars_roll_on_their_wheels) {
    start_pick_level_1();
    run("wait 3");
    int rolling = 0;
    for (auto* spinner : ctx_->rt().find_all<platform::wheel_spinner>()) {
        if (std::fabs(spinner->angle()) < 0.5f) continue;
        ++rolling;
        // Each wheel shows the turn about the car's axle: its up axis leaves the car's.
        const auto& car = spinner->owner();
        for (const char* w : {"wheel_fl", "wheel_rr"}) {
            const engine::object* wheel = car.find_child(w);
            ASSERT_NE(wheel, nullptr);
            EXPECT_LT(glm::dot(wheel->local_rotation() * glm::vec3(0, 1, 0), glm::vec3(0, 1, 0)), 0.99f) << car.path();
        }
    }
    EXPECT_GT(rolling, 0);
}

float door_angle(const engine::object& door) { return glm::degrees(glm::angle(door.local_rotation())); }

TEST_F(shipped_models, the_doors_open_at_the_stop_after_door_and_shut_before_the_bus_goes_on) {
    start_pick_level_1();
    run("teleport /Levels/pk_level1/stop");
    run("enter /Levels/pk_level1/stop/start_parking");
    run("wait 2");
    auto& front = object("/Player/bus/door_front");
    auto& middle = object("/Player/bus/door_middle");
    EXPECT_LT(door_angle(front), 0.5f);
    run("press /Canvas/hud/door");
    run("wait 1");
    EXPECT_GT(door_angle(front), 75.0f);
    EXPECT_GT(door_angle(middle), 75.0f);
    // Outward, to the kerb side: the leaf's far edge (toward -z from the hinge) swings to +x.
    EXPECT_GT((front.local_rotation() * glm::vec3(0, 0, -1)).x, 0.9f);
    // Shut before the arrival volume is laid round the bus (4 s of boarding).
    run("wait 2.85");
    EXPECT_LT(door_angle(front), 0.5f);
    EXPECT_LT(door_angle(middle), 0.5f);
    EXPECT_FALSE(object("/World/arrive").active_self());
}

}  // namespace
