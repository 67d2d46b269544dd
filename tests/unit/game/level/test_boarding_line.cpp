// The passengers at the stop of pick level 1, frame by frame after DOOR: they walk only
// while the front door stands open, in turn, stay on the ground outside the bus and on
// the step or the floor in the doorway, are hidden only once inside the body, all before
// the door closes; a door that closes early sends those not yet through back to where
// they waited.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <sstream>
#include <stdexcept>

#include "app/headless/scenario.h"
#include "engine/animator.h"
#include "engine/mesh_renderer.h"
#include "engine/model.h"
#include "engine/runtime.h"
#include "game/flow/mainmanu.h"
#include "game/level/boarding_line.h"
#include "support/temp_folder.h"

namespace {

// The bus model: 2.5 m wide, its front doorway 3.95 to 5.15 m ahead of the middle, the
// floor one 0.35 m step above the road.
constexpr float bus_side = 1.25f;
constexpr float door_back = 3.95f, door_front = 5.15f;
constexpr float step = 0.35f;
// A figure is about 0.3 m deep; its middle this far inside the side is wholly inside.
constexpr float wholly_inside = bus_side - 0.3f + 1e-3f;
constexpr int passengers = 3;

class boarding : public ::testing::Test {
protected:
    void SetUp() override {
        ctx_ = std::make_unique<headless::scenario_context>(HR_SOURCE_ASSETS, data_.path(), "boarding");
    }
    void TearDown() override { ctx_.reset(); }
    void run(const std::string& line) {
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string w; in >> w;) words.push_back(w);
        std::size_t used = 0;
        const auto* c = headless::command_table::instance().find(words, used);
        ASSERT_NE(c, nullptr) << line;
        c->run(*ctx_, std::vector<std::string>(words.begin() + long(used), words.end()));
    }
    void at_the_stop() {
        run("store levels 1");
        mainmanu::formode = 1;
        mainmanu::pk_levelno = 1;
        mainmanu::forbus = 1;
        run("start gameplay");
        run("press /Canvas/hud/start");
        run("wait 2.1");
        run("teleport /Levels/pk_level1/stop/bay");
        run("enter /Levels/pk_level1/stop/start_parking");
        run("wait 2");
    }
    engine::object& object(const std::string& path) {
        auto* o = ctx_->rt().find_object(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    engine::object& passenger(int i) { return object("/Player/bus/passengers/p" + std::to_string(i + 1)); }
    // Where a passenger's feet are in the bus's frame, the road under it at height 0.
    glm::vec3 feet(int i) {
        auto& bus = object("/Player/bus");
        glm::vec3 p = glm::inverse(bus.rotation()) * (passenger(i).position() - bus.position());
        return p;
    }
    engine::animator& door() { return *object("/Player/bus/door_front").get_component<engine::animator>(); }

    // Runs the boarding frame by frame for `seconds` after DOOR, checking what must hold
    // in every frame; fills the frame each passenger was hidden at (-1: never).
    void board(double seconds, std::vector<int>& hidden_at, std::vector<glm::vec3>& homes) {
        homes.clear();
        for (int i = 0; i < passengers; ++i) homes.push_back(feet(i));
        run("press /Canvas/hud/door");
        auto* line = object("/Player/bus/passengers").get_component<boarding_line>();
        ASSERT_NE(line, nullptr);
        hidden_at.assign(passengers, -1);
        closing_at_ = -1;
        std::vector<glm::vec3> last = homes;
        const int frames = int(seconds * 60);
        bool was_open = false;
        for (int f = 0; f < frames && object("/Player/boarding").active_self(); ++f) {
            run("frames 1");
            // The line may see the leaf as it was a frame ago, as the frame's work runs in
            // the scene's order.
            const bool open = line->door_open() || was_open;
            was_open = line->door_open();
            if (closing_at_ < 0 && door().returning()) closing_at_ = f;
            for (int i = 0; i < passengers; ++i) {
                SCOPED_TRACE("passenger " + std::to_string(i + 1) + ", frame " + std::to_string(f));
                if (hidden_at[std::size_t(i)] >= 0) continue;
                if (!passenger(i).active_self()) {
                    hidden_at[std::size_t(i)] = f;
                    const glm::vec3 p = last[std::size_t(i)];
                    // Hidden only inside the body, having come in through the doorway.
                    EXPECT_LT(p.x, wholly_inside);
                    EXPECT_GT(p.z, door_back);
                    EXPECT_LT(p.z, door_front);
                    continue;
                }
                const glm::vec3 p = feet(i);
                const glm::vec3 was = last[std::size_t(i)];
                last[std::size_t(i)] = p;
                // Moving to the door only while it is open; one through it goes on in,
                // and one sent back walks away from the door.
                if (!open && p.x < was.x - 1e-5f) {
                    EXPECT_LT(was.x, bus_side + 0.06f);
                }
                // Standing on something: the road or the grass outside, the step in the
                // doorway, the floor inside; never higher than the floor.
                EXPECT_GE(p.y, -1e-4f);
                EXPECT_LE(p.y, step + 1e-4f);
                if (p.x > bus_side + 0.4f) {
                    EXPECT_NEAR(p.y, 0.0f, 1e-4f);
                }
                if (p.x < bus_side) {
                    EXPECT_NEAR(p.y, step, 0.05f);
                }
                // Never through the bus's side but at the doorway.
                if (p.x < bus_side + 0.1f) {
                    EXPECT_GT(p.z, door_back + 0.2f);
                    EXPECT_LT(p.z, door_front - 0.2f);
                }
            }
        }
    }

    void closes_early(float hold, int get_in) {
        at_the_stop();
        door().hold = hold;
        std::vector<int> hidden_at;
        std::vector<glm::vec3> homes;
        board(3.9, hidden_at, homes);
        for (int i = 0; i < passengers; ++i) {
            SCOPED_TRACE("passenger " + std::to_string(i + 1));
            if (i < get_in) {
                EXPECT_GE(hidden_at[std::size_t(i)], 0);
                continue;
            }
            EXPECT_LT(hidden_at[std::size_t(i)], 0);
            EXPECT_LT(glm::length(feet(i) - homes[std::size_t(i)]), 0.01f);
        }
    }

    int closing_at_ = -1;  // the frame the leaf began to close at
    support::temp_folder data_{"hr-boarding-test"};
    std::unique_ptr<headless::scenario_context> ctx_;
};

TEST_F(boarding, the_passengers_wait_beside_the_road_and_board_in_turn_before_the_door_closes) {
    at_the_stop();
    // The bus stands in its lane of the west avenue: the waiting places are off the road.
    auto& road = object("/World/roads/west_avenue");
    const float half_width = road.get_component<engine::mesh_renderer>()->size.x / 2;
    for (int i = 0; i < passengers; ++i) {
        glm::vec3 p = passenger(i).position();
        glm::vec3 across = glm::inverse(road.rotation()) * (p - road.position());
        EXPECT_GT(std::fabs(across.x), half_width + 0.25f) << "passenger " << i + 1;
    }

    std::vector<int> hidden_at;
    std::vector<glm::vec3> homes;
    // Frame by frame until the door is shut again.
    board(3.9, hidden_at, homes);
    for (int i = 0; i < passengers; ++i) {
        ASSERT_GE(hidden_at[std::size_t(i)], 0) << "passenger " << i + 1 << " is still outside";
        if (i > 0) {
            EXPECT_GT(hidden_at[std::size_t(i)], hidden_at[std::size_t(i - 1)]) << "out of turn";
        }
    }
    // All in before the leaf began to close.
    ASSERT_GE(closing_at_, 0);
    EXPECT_LT(hidden_at.back(), closing_at_);
}

// Shorter holds of the leaf than the scene's: who is not through when it begins to close
// walks back and stands where it waited, on the ground; who is through goes on in.
TEST_F(boarding, a_door_that_closes_at_once_sends_everyone_back) { closes_early(0.1f, 0); }

TEST_F(boarding, a_door_that_closes_early_takes_only_those_through_it) { closes_early(1.0f, 1); }

// The limbs are placed where the people model's nodes pivot.
TEST_F(boarding, each_limb_sits_at_its_pivot_in_the_model) {
    at_the_stop();
    for (int i = 0; i < passengers; ++i) {
        auto& p = passenger(i);
        const auto* body = p.get_component<engine::mesh_renderer>();
        ASSERT_NE(body, nullptr);
        const engine::model& m = *body->loaded;
        for (const char* limb : {"head", "arm_l", "arm_r", "leg_l", "leg_r"}) {
            auto& o = object(p.path() + "/" + limb);
            const auto* mr = o.get_component<engine::mesh_renderer>();
            ASSERT_NE(mr, nullptr);
            EXPECT_EQ(mr->node, body->node + "_" + limb);
            const glm::vec3 pivot = glm::vec3(m.nodes[std::size_t(mr->node_index)].local()[3]);
            EXPECT_LT(glm::length(o.local_position() - pivot), 0.006f) << o.path();
        }
    }
}

}  // namespace
