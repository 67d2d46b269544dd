// The gait: legs and arms swing while the figure covers ground, against each other, and
// hang at rest while it stands, also after being put somewhere far in one go.
#include <glm/gtc/quaternion.hpp>

#include "engine/animator.h"
#include "engine/object.h"
#include "game/world/walk_cycle.h"
#include "support/engine_fixture.h"

namespace {

class walk_cycle_test : public test::engine_test {
protected:
    void SetUp() override {
        engine_test::SetUp();
        scene("s", R"({"objects": [{"name": "figure",
            "components": [
              {"type": "walk_cycle", "leg_l": "/figure/leg_l", "leg_r": "/figure/leg_r",
               "arm_l": "/figure/arm_l", "arm_r": "/figure/arm_r", "head": "/figure/head"},
              {"type": "animator", "enabled": false, "move": [0, 0, 3], "duration": 2}],
            "children": [{"name": "leg_l", "position": [-0.1, 0.9, 0]}, {"name": "leg_r", "position": [0.1, 0.9, 0]},
                         {"name": "arm_l", "position": [-0.3, 1.4, 0]}, {"name": "arm_r", "position": [0.3, 1.4, 0]},
                         {"name": "head", "position": [0, 1.5, 0]}]}]})");
        boot();
    }
    // The turn of a limb about the figure's x axis, in degrees, signed.
    float swing(const char* limb) {
        const glm::quat q = rt_->find_object(std::string("/figure/") + limb)->local_rotation();
        const glm::vec3 down = q * glm::vec3(0, -1, 0);
        return glm::degrees(std::atan2(-down.z, -down.y));
    }
    float largest_leg_swing(int n) {
        float most = 0;
        for (int i = 0; i < n; ++i) {
            frames(1);
            most = std::max(most, std::fabs(swing("leg_l")));
            // Left against right, and each arm against the leg of its side.
            EXPECT_NEAR(swing("leg_l"), -swing("leg_r"), 1e-3f);
            EXPECT_LE(swing("arm_l") * swing("leg_l"), 1e-6f);
            EXPECT_LE(swing("arm_r") * swing("leg_r"), 1e-6f);
        }
        return most;
    }
};

TEST_F(walk_cycle_test, swings_the_legs_only_while_the_figure_moves) {
    // Standing: no swing, however long.
    EXPECT_LT(largest_leg_swing(120), 0.01f);
    // Walking 1.5 m a second: a whole swing.
    rt_->find_object("/figure")->get_component<engine::animator>()->set_enabled(true);
    EXPECT_GT(largest_leg_swing(110), 20.0f);
    // Stopped: the legs come to rest within half a second and stay there.
    frames(40);
    EXPECT_LT(largest_leg_swing(60), 0.5f);
    // Put 5 m away in one frame: not a stride.
    auto* figure = rt_->find_object("/figure");
    figure->set_local_position(figure->local_position() + glm::vec3(5, 0, 0));
    EXPECT_LT(largest_leg_swing(30), 0.5f);
}

}  // namespace
