// The game's models in its scenes: every model a shipped scene names reads, with the
// nodes the scene names; the player's wheels steer and spin with the vehicle; the bus's
// doors open at the stop after DOOR and are shut again before the bus moves on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <glm/gtc/quaternion.hpp>
#include <sstream>

#include "app/desktop/model_meshes.h"
#include "app/headless/scenario.h"
#include "engine/animator.h"
#include "engine/mesh_renderer.h"
#include "engine/runtime.h"
#include "engine/scene_loader.h"
#include "game/flow/mainmanu.h"
#include "platform/vehicle_controller.h"
#include "platform/wheel_spinner.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class shipped_models : public ::testing::Test {
protected:
    void SetUp() override {
        ctx_ = std::make_unique<headless::scenario_context>(HR_SOURCE_ASSETS, data_.path(), "models");
    }
    void TearDown() override { ctx_.reset(); }
    // One scenario line, as a scenario file would have it.
    void run(const std::string& line) {
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string w; in >> w;) words.push_back(w);
        std::size_t used = 0;
        const auto* c = headless::command_table::instance().find(words, used);
        ASSERT_NE(c, nullptr) << line;
        c->run(*ctx_, std::vector<std::string>(words.begin() + long(used), words.end()));
    }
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
