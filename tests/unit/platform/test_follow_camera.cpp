// The outside camera follows behind the vehicle with a lag, swings round for the player
// and drifts back, and is pulled in when scenery stands between it and the vehicle; the
// cab camera looks round and back.
#include <cmath>

#include "platform/cab_look.h"
#include "platform/follow_camera.h"
#include "support/physics_fixture.h"

namespace {

class follow_camera : public test::physics_test {
protected:
    void SetUp() override {
        physics_test::SetUp();
        ground();
        car = &bus();
        auto& c = make("camera", {0, 6, -17});
        cam = &c.add_component<platform::follow_camera>();
        cam->target = &car->owner();
        // Gives the camera time to settle, so the tests measure from a steady position.
        seconds(1.0);
    }
    // Where the camera is, seen from the vehicle: metres behind (+) and to the right.
    glm::vec2 from_vehicle() const {
        // The offset is projected on the vehicle's own forward and right axes, so the result turns
        // with it; forward is negated to make behind positive. With the vehicle unturned at the
        // origin, a camera at (0, 6, -17) gives (17, 0). Height is left out.
        const glm::vec3 d = cam->owner().position() - car->owner().position();
        const glm::quat q = car->owner().rotation();
        return {-glm::dot(d, q * glm::vec3(0, 0, 1)), glm::dot(d, q * glm::vec3(1, 0, 0))};
    }
    float arm() const {
        // The unobstructed length of the line from the point looked at to the camera: a distance
        // of 12 with the camera 5 above the look height would give 13.
        return std::sqrt(cam->distance * cam->distance +
                         (cam->height - cam->look_height) * (cam->height - cam->look_height));
    }
    platform::vehicle_controller* car = nullptr;
    platform::follow_camera* cam = nullptr;
};

TEST_F(follow_camera, sits_behind_and_above_looking_at_the_vehicle) {
    EXPECT_NEAR(from_vehicle().x, cam->distance, 0.3f);
    EXPECT_NEAR(from_vehicle().y, 0.0f, 0.1f);
    EXPECT_NEAR(cam->reach(), arm(), 0.01f);
    const glm::vec3 ahead = cam->owner().rotation() * glm::vec3(0, 0, 1);
    const glm::vec3 to_look =
        glm::normalize(car->owner().position() + glm::vec3(0, cam->look_height, 0) - cam->owner().position());
    // A dot product of 0.999 allows about 2.6 degrees between the two directions.
    EXPECT_GT(glm::dot(ahead, to_look), 0.999f);
}

TEST_F(follow_camera, a_sudden_turn_of_the_vehicle_is_followed_with_a_lag) {
    // The vehicle turns on the spot, so a camera that has not moved is suddenly at its side, with
    // nearly its whole distance in the sideways part. Two frames may take up only some of that.
    car->owner().set_rotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    frames(2);
    EXPECT_GT(std::fabs(from_vehicle().y), 3.0f) << "not yet behind";
    seconds(3);
    EXPECT_NEAR(from_vehicle().y, 0.0f, 0.5f);
    EXPECT_NEAR(from_vehicle().x, cam->distance, 0.5f);
}

TEST_F(follow_camera, swung_round_by_the_player_and_back_behind_when_let_go) {
    // Thirty drags of 3 degrees add up to the 90 expected below. That puts the camera level with
    // the vehicle, where the distance behind is near 0.
    for (int i = 0; i < 30; ++i) {
        cam->orbit(3.0f, 0.0f);
        frames(1);
    }
    EXPECT_NEAR(cam->swing_yaw(), 90.0f, 0.5f);
    EXPECT_LT(std::fabs(from_vehicle().x), 2.0f) << "beside the vehicle";
    // No release() yet, so the swing must not drift back however long the drag rests.
    seconds(1);
    EXPECT_NEAR(cam->swing_yaw(), 90.0f, 0.5f) << "held where the drag left it";
    cam->release();
    seconds(3);
    EXPECT_LT(std::fabs(cam->swing_yaw()), 1.0f);
    EXPECT_NEAR(from_vehicle().x, cam->distance, 0.5f);
}

TEST_F(follow_camera, a_wall_behind_pulls_the_camera_in_front_of_it) {
    auto& wall = make("wall", {0, 3, -10});
    add_box(wall, {20, 10, 1});
    seconds(0.5);
    // The wall is 1 thick and centred 10 behind, which puts its near face at 9.5. The lower bound
    // of 3 catches a camera pulled in far more than the wall calls for.
    EXPECT_LT(from_vehicle().x, 9.5f) << "on the vehicle's side of the wall";
    EXPECT_GT(from_vehicle().x, 3.0f);
    EXPECT_LT(cam->reach(), arm() - 5.0f);
    // With the way clear again the arm returns to full length over time, hence the three seconds
    // before the check.
    wall.set_active(false);
    seconds(3);
    EXPECT_NEAR(cam->reach(), arm(), 0.2f) << "let out again";
}

TEST_F(follow_camera, the_cab_view_looks_round_and_back_to_the_road) {
    // The seat is a child of the vehicle, so the view below combines both rotations. The vehicle
    // is never turned here, which lets world +z stand for the road ahead.
    auto& seat = make("seat", {0, 2.7f, 4.6f}, &car->owner());
    auto& look = seat.add_component<platform::cab_look>();
    frames(1);
    auto view = [&] { return seat.rotation() * glm::vec3(0, 0, 1); };
    look.look(60.0f, 0.0f);
    frames(1);
    EXPECT_NEAR(glm::degrees(std::atan2(view().x, view().z)), 60.0f, 0.5f) << "to the right";
    // Far past both limits, so yaw and pitch must each stop at their own maximum.
    look.look(500.0f, 100.0f);
    EXPECT_FLOAT_EQ(look.yaw(), look.max_yaw);
    EXPECT_FLOAT_EQ(look.pitch(), look.max_pitch);
    look.release();
    seconds(3);
    // One more frame after the wait, so that the rotation read below is up to date with the look.
    frames(1);
    EXPECT_GT(view().z, 0.999f);
}

}  // namespace
