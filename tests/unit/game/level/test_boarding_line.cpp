// The passengers at the stop of pick level 1, frame by frame after DOOR. They wait off
// the road and walk only while their door stands open, in turn, keeping to the ground
// outside the bus and to the step or the floor in the doorway. Each is hidden only once
// inside the body, and all are in before the doors close. A door that closes early
// sends those not yet through back to where they waited.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <stdexcept>

#include "app/headless/scenario.h"
#include "engine/animator.h"
#include "engine/mesh_renderer.h"
#include "engine/model.h"
#include "engine/runtime.h"
#include "game/flow/mainmanu.h"
#include "game/level/boarding_line.h"
#include "support/scenario_line.h"
#include "support/temp_folder.h"

namespace {

// The bus model: 2.5 m wide, its floor one 0.35 m step above the road.
constexpr float bus_side = 1.25f;
constexpr float step = 0.35f;
// A figure is about 0.3 m deep; its middle this far inside the side is wholly inside.
constexpr float wholly_inside = bus_side - 0.3f + 1e-3f;

// Each door with its line of passengers and its opening along the bus (z, metres).
struct doorway {
    const char* line;
    const char* leaf;
    float back, front;
};
constexpr doorway doorways[] = {
    {"/Player/bus/passengers", "/Player/bus/door_front", 3.95f, 5.15f},
    {"/Player/bus/passengers_middle", "/Player/bus/door_middle", -0.65f, 0.65f},
};
constexpr int door_count = int(std::size(doorways));

class boarding : public ::testing::Test {
protected:
    struct passenger {
        engine::object* o;
        int door;
        glm::vec3 home{0.0f};
        int hidden_at = -1;  // frame after DOOR, -1: never
    };

    void SetUp() override {
        ctx_ = std::make_unique<headless::scenario_context>(HR_SOURCE_ASSETS, data_.path(), "boarding");
    }
    void TearDown() override { ctx_.reset(); }
    void run(const std::string& line) { support::run_line(*ctx_, line); }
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
        people_.clear();
        for (int d = 0; d < door_count; ++d)
            for (auto* o : line(d).passengers) people_.push_back({o, d});
        ASSERT_GE(people_.size(), 2u);
    }
    engine::object& object(const std::string& path) {
        auto* o = ctx_->rt().find_object(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    boarding_line& line(int d) {
        auto* l = object(doorways[d].line).get_component<boarding_line>();
        if (!l) throw std::runtime_error(std::string("no boarding line at ") + doorways[d].line);
        return *l;
    }
    engine::animator& leaf(int d) { return *object(doorways[d].leaf).get_component<engine::animator>(); }
    // Where a passenger's feet are in the bus's frame, the road under it at height 0.
    glm::vec3 feet(const passenger& p) {
        auto& bus = object("/Player/bus");
        return glm::inverse(bus.rotation()) * (p.o->position() - bus.position());
    }

    // Runs the boarding frame by frame for `seconds` after DOOR, checking what must hold
    // in every frame; notes when each passenger was hidden and each leaf began to close.
    void board(double seconds) {
        for (auto& p : people_) p.home = feet(p);
        run("press /Canvas/hud/door");
        std::vector<glm::vec3> last;
        for (auto& p : people_) last.push_back(p.home);
        bool was_open[door_count] = {};
        for (int& c : closing_at_) c = -1;
        const int frames = int(seconds * 60);
        for (int f = 0; f < frames && object("/Player/boarding").active_self(); ++f) {
            run("frames 1");
            // A line may see its leaf as it was a frame ago: the frame's work runs in the
            // scene's order.
            bool open[door_count];
            for (int d = 0; d < door_count; ++d) {
                open[d] = line(d).door_open() || was_open[d];
                was_open[d] = line(d).door_open();
                if (closing_at_[d] < 0 && leaf(d).returning()) closing_at_[d] = f;
            }
            for (std::size_t i = 0; i < people_.size(); ++i) {
                passenger& p = people_[i];
                const doorway& dw = doorways[p.door];
                SCOPED_TRACE(p.o->path() + ", frame " + std::to_string(f));
                if (p.hidden_at >= 0) continue;
                if (!p.o->active_self()) {
                    p.hidden_at = f;
                    // Hidden only inside the body, having come in through the doorway.
                    EXPECT_LT(last[i].x, wholly_inside);
                    EXPECT_GT(last[i].z, dw.back);
                    EXPECT_LT(last[i].z, dw.front);
                    continue;
                }
                const glm::vec3 at = feet(p);
                const glm::vec3 was = last[i];
                last[i] = at;
                // Moving to the door only while it is open; one through it goes on in,
                // and one sent back walks away from the door.
                if (!open[p.door] && at.x < was.x - 1e-5f) {
                    EXPECT_LT(was.x, bus_side + 0.06f);
                }
                // Standing on something: the road or the grass outside, the step in the
                // doorway, the floor inside; never higher than the floor.
                EXPECT_GE(at.y, -1e-4f);
                EXPECT_LE(at.y, step + 1e-4f);
                if (at.x > bus_side + 0.4f) {
                    EXPECT_NEAR(at.y, 0.0f, 1e-4f);
                }
                if (at.x < bus_side) {
                    EXPECT_NEAR(at.y, step, 0.05f);
                }
                // Never through the bus's side but at the doorway.
                if (at.x < bus_side + 0.1f) {
                    EXPECT_GT(at.z, dw.back + 0.2f);
                    EXPECT_LT(at.z, dw.front - 0.2f);
                }
            }
        }
    }

    // With each leaf held open `hold` seconds instead of the scene's, the first
    // `get_in[d]` of door d's line board and the others stand where they waited.
    void closes_early(float hold, const int (&get_in)[door_count]) {
        at_the_stop();
        for (int d = 0; d < door_count; ++d) leaf(d).hold = hold;
        board(3.9);
        int turn[door_count] = {};
        for (auto& p : people_) {
            SCOPED_TRACE(p.o->path());
            if (turn[p.door]++ < get_in[p.door]) {
                EXPECT_GE(p.hidden_at, 0);
                continue;
            }
            EXPECT_LT(p.hidden_at, 0);
            EXPECT_LT(glm::length(feet(p) - p.home), 0.01f);
        }
    }

    std::vector<passenger> people_;
    int closing_at_[door_count] = {};
    support::temp_folder data_{"hr-boarding-test"};
    std::unique_ptr<headless::scenario_context> ctx_;
};

TEST_F(boarding, the_passengers_wait_beside_the_road_and_board_in_turn_before_the_doors_close) {
    at_the_stop();
    // The bus stands in its lane of the west avenue: the waiting places are off the road.
    auto& road = object("/World/roads/west_avenue");
    const float half_width = road.get_component<engine::mesh_renderer>()->size.x / 2;
    for (auto& p : people_) {
        const glm::vec3 across = glm::inverse(road.rotation()) * (p.o->position() - road.position());
        EXPECT_GT(std::fabs(across.x), half_width + 0.25f) << p.o->path();
    }

    // Frame by frame until the doors are shut again.
    board(3.9);
    int last_in[door_count] = {-1, -1};
    for (auto& p : people_) {
        ASSERT_GE(p.hidden_at, 0) << p.o->path() << " is still outside";
        EXPECT_GT(p.hidden_at, last_in[p.door]) << p.o->path() << " out of turn";
        last_in[p.door] = p.hidden_at;
        // In before its door began to close.
        ASSERT_GE(closing_at_[p.door], 0);
        EXPECT_LT(p.hidden_at, closing_at_[p.door]) << p.o->path();
    }
}

// Shorter holds of the leaves than the scene's: who is not through when they begin to
// close walks back and stands where it waited, on the ground; who is through goes on in.
TEST_F(boarding, doors_that_close_at_once_send_everyone_back) { closes_early(0.1f, {0, 0}); }

TEST_F(boarding, doors_that_close_early_take_only_those_through_them) { closes_early(1.0f, {1, 1}); }

// The limbs are placed where the people model's nodes pivot.
TEST_F(boarding, each_limb_sits_at_its_pivot_in_the_model) {
    at_the_stop();
    for (auto& p : people_) {
        const auto* body = p.o->get_component<engine::mesh_renderer>();
        ASSERT_NE(body, nullptr);
        const engine::model& m = *body->loaded;
        for (const char* limb : {"head", "arm_l", "arm_r", "leg_l", "leg_r"}) {
            auto& o = object(p.o->path() + "/" + limb);
            const auto* mr = o.get_component<engine::mesh_renderer>();
            ASSERT_NE(mr, nullptr);
            EXPECT_EQ(mr->node, body->node + "_" + limb);
            const glm::vec3 pivot = glm::vec3(m.nodes[std::size_t(mr->node_index)].local()[3]);
            EXPECT_LT(glm::length(o.local_position() - pivot), 0.006f) << o.path();
        }
    }
}

}  // namespace
