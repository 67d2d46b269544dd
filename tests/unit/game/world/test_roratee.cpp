// The rotator: a fixed turn per drawn frame about the first chosen own axis.
#include <glm/gtc/quaternion.hpp>

#include "engine/object.h"
#include "game/world/roratee.h"
#include "support/engine_fixture.h"

namespace {

class roratee : public test::engine_test {
protected:
    // Angle in degrees between the object's rotation and the given Euler rotation.
    float off(const std::string& path, glm::vec3 euler_degrees) {
        const glm::quat want(glm::radians(euler_degrees));
        const glm::quat got = rt_->find_object(path)->rotation();
        return glm::degrees(2.0f * std::acos(std::min(1.0f, std::fabs(glm::dot(want, got)))));
    }
};

struct axis_case {
    const char* flags;
    glm::vec3 turned;  // after 10 frames
};

TEST_F(roratee, turns_about_the_first_chosen_axis_only) {
    const axis_case cases[] = {
        {"", {0, 0, 0}},
        {"\"rotateX\": true", {20, 0, 0}},
        {"\"rotateY\": true", {0, 20, 0}},
        {"\"rotateZ\": true", {0, 0, 20}},
        {"\"rotateX\": true, \"rotateY\": true", {20, 0, 0}},
        {"\"rotateY\": true, \"rotateZ\": true", {0, 20, 0}},
        {"\"rotateX\": true, \"rotateY\": true, \"rotateZ\": true", {20, 0, 0}},
    };
    std::string objects;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string flags = cases[i].flags;
        objects += std::string(i ? ", " : "") + "{\"name\": \"r" + std::to_string(i) +
                   "\", \"components\": [{\"type\": \"roratee\"" + (flags.empty() ? "" : ", " + flags) + "}]}";
    }
    scene("s", "{\"objects\": [" + objects + "]}");
    boot();
    frames(10);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_LT(off("/r" + std::to_string(i), cases[i].turned), 0.01f) << "case " << i << ": " << cases[i].flags;
}

// The turn is per frame: it goes on while the game is paused and does not depend on how
// long a frame took.
TEST_F(roratee, turns_per_frame_whatever_the_time) {
    scene("s",
          R"({"objects": [{"name": "fan", "components": [{"type": "roratee", "rotateY": true, "rotateSpeed": 3}]}]})");
    boot();
    frames(5);
    EXPECT_LT(off("/fan", {0, 15, 0}), 0.01f);
    rt_->set_time_scale(0);
    frames(5);
    EXPECT_LT(off("/fan", {0, 30, 0}), 0.01f);
    rt_->set_time_scale(1);
    rt_->frame(0.25);
    EXPECT_LT(off("/fan", {0, 33, 0}), 0.01f);
}

TEST_F(roratee, turns_about_its_own_axis_not_the_world_one) {
    scene("s", R"({"objects": [{"name": "sign", "rotation": [0, 0, 90],
                   "components": [{"type": "roratee", "rotateY": true, "rotateSpeed": 9}]}]})");
    boot();
    frames(10);
    // Lying on its side, its own y is the world's -x: the turn is about that.
    const glm::quat want =
        glm::quat(glm::radians(glm::vec3(0, 0, 90))) * glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    EXPECT_NEAR(std::fabs(glm::dot(want, rt_->find_object("/sign")->rotation())), 1.0f, 1e-5f);
}

}  // namespace
