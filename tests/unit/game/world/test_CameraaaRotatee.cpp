// The orbiting camera: round the place the target stood when the camera came up, at
// 12 degrees a second of game time, always looking at that place.
#include <glm/gtc/quaternion.hpp>

#include "engine/object.h"
#include "game/world/CameraaaRotatee.h"
#include "support/engine_fixture.h"

namespace {

class CameraaaRotatee : public test::engine_test {
protected:
    void SetUp() override {
        engine_test::SetUp();
        scene("s", R"({"objects": [
            {"name": "car", "position": [10, 0, 5]},
            {"name": "cam", "position": [10, 3, -15],
             "components": [{"type": "CameraaaRotatee", "target": "/car"}]}]})");
        boot();
        cam = rt_->find_object("/cam");
        car = rt_->find_object("/car");
    }
    // Bearing of the camera seen from the centre, degrees about +y from +z.
    float bearing() const {
        const glm::vec3 d = cam->position() - centre;
        return glm::degrees(std::atan2(d.x, d.z));
    }
    // The camera looks at the centre: its +z points there.
    float look_error() const {
        const glm::vec3 fwd = cam->rotation() * glm::vec3(0, 0, 1);
        const glm::vec3 to = glm::normalize(centre - cam->position());
        return glm::degrees(std::acos(std::min(1.0f, glm::dot(fwd, to))));
    }
    engine::object* cam = nullptr;
    engine::object* car = nullptr;
    glm::vec3 centre{10, 0, 5};
};

TEST_F(CameraaaRotatee, circles_the_centre_at_12_degrees_a_second_looking_at_it) {
    frames(1);  // the creation step faces the centre; the first frame's turn follows it
    const float start = bearing();
    EXPECT_NEAR(start, -180.0f + 12.0f / 60.0f, 0.01f);
    EXPECT_LT(look_error(), 0.05f);
    frames(300);
    EXPECT_NEAR(bearing() - start, 60.0f, 0.05f);
    EXPECT_LT(look_error(), 0.05f);
    EXPECT_NEAR(glm::length(glm::vec2(cam->position().x - 10, cam->position().z - 5)), 20.0f, 1e-3f);
    EXPECT_NEAR(cam->position().y, 3.0f, 1e-4f) << "the orbit is about the vertical";
}

TEST_F(CameraaaRotatee, holds_still_while_paused_and_keeps_its_first_centre) {
    frames(1);
    const float start = bearing();
    rt_->set_time_scale(0);
    frames(120);
    EXPECT_NEAR(bearing(), start, 1e-4f);
    rt_->set_time_scale(1);
    car->set_position({-50, 0, 40});
    frames(60);
    EXPECT_NEAR(bearing() - start, 12.0f, 0.05f);
    EXPECT_LT(look_error(), 0.05f);
}

}  // namespace
