// The heavy vehicle on the Bullet world: drive, gearbox, engine switch, reverse
// permission, freezing, speed reading and the engine-sound mapping.
#include <cmath>

#include "physics_fixture.h"
#include "platform/vehicle_build.h"
#include "platform/vehicle_controller.h"

namespace {

// Googletest builds a new fixture for each test, so controls, pins and permissions set in one test
// never reach the next. Every test starts with a vehicle that has had 1.5 seconds to settle and
// whose inputs still have their defaults.
class vehicle_test : public test::physics_test {
protected:
    // The order matters: the base fixture comes up first, then the ground, then the vehicle, so
    // that there is something to land on when time starts to run.
    void SetUp() override {
        physics_test::SetUp();
        ground();
        car = &bus();
        seconds(1.5);  // settle on the springs
    }
    float height() { return car->owner().position().y; }
    // Points at the object that bus() returns by reference; the fixture does not delete it. It is
    // null until SetUp has run.
    platform::vehicle_controller* car = nullptr;
};

// Rest is checked twice: by the speed reading, and by less than 5 cm of drift over two more
// seconds, which would reveal a slow creep that a single reading could miss.
TEST_F(vehicle_test, settles_on_its_wheels_and_stands_still) {
    EXPECT_EQ(car->wheel_count(), 4);
    EXPECT_GT(height(), 0.6f);
    EXPECT_LT(height(), 1.0f);
    EXPECT_LT(car->speed_kmh(), 0.5f);
    const glm::vec3 at = car->owner().position();
    seconds(2);
    EXPECT_LT(glm::length(car->owner().position() - at), 0.05f);
}

TEST_F(vehicle_test, throttle_with_the_engine_running_speeds_up_and_shifts_from_gear_0_to_1) {
    car->engine_running = true;
    car->throttle = 1;
    EXPECT_EQ(car->current_gear(), 0);
    bool shifted = false;
    float speed_at_shift = 0;
    // Advances one frame at a time, 480 at most, and stops at the first frame that reports gear 1,
    // so the speed is the one at the shift and not one reached later.
    for (int i = 0; i < 60 * 8 && !shifted; ++i) {
        frames(1);
        if (car->current_gear() == 1) {
            shifted = true;
            speed_at_shift = car->speed_kmh();
        }
    }
    ASSERT_TRUE(shifted);
    EXPECT_GT(speed_at_shift, 12.0f);
    EXPECT_LT(speed_at_shift, 20.0f);
    EXPECT_GT(car->owner().position().z, 5.0f) << "forward is +z";
    EXPECT_NEAR(car->owner().position().x, 0.0f, 0.3f) << "straight ahead without steering";
}

// The engine switch is left at its default, so this also relies on a new vehicle starting with the
// engine off.
TEST_F(vehicle_test, no_drive_with_the_engine_off) {
    car->throttle = 1;
    seconds(3);
    EXPECT_LT(car->speed_kmh(), 0.5f);
    EXPECT_EQ(car->engine_rpm(), 0.0f);
}

// More torque, more pull: the default is livelier than the parking-mode value, and the
// turbo adds to it.
TEST_F(vehicle_test, torque_and_turbo_set_the_pull) {
    // Each run puts the vehicle back at the origin, facing +z with no linear velocity, and lets it
    // rest for a second with the throttle closed. Without that reset a later run would begin with
    // the speed of the one before.
    auto speed_after = [&](float torque, bool turbo) {
        car->owner().set_position({0, height(), 0});
        car->owner().set_rotation(glm::quat(1, 0, 0, 0));
        car->body()->set_velocity({0, 0, 0});
        car->throttle = 0;
        seconds(1);
        car->engine_running = true;
        car->torque = torque;
        car->turbo = turbo;
        car->throttle = 1;
        seconds(4);
        return car->speed_kmh();
    };
    // The declarators are evaluated left to right, so the runs follow one another on the same
    // vehicle. The margins are relative: if gentle gave 10 km/h, lively would have to exceed 13.
    const float gentle = speed_after(5000, false), lively = speed_after(9000, false), boosted = speed_after(9000, true);
    EXPECT_GT(gentle, 5.0f);
    EXPECT_GT(lively, gentle * 1.3f);
    EXPECT_GT(boosted, lively * 1.1f);
    EXPECT_LT(boosted, 60.0f);
}

TEST_F(vehicle_test, brake_at_a_standstill_drives_backward_only_while_reverse_is_allowed) {
    car->engine_running = true;
    car->brake = 1;
    seconds(3);
    EXPECT_LT(car->speed_kmh(), 0.5f) << "without the permission the brake only holds";
    EXPECT_FALSE(car->reversing());
    car->reverse_allowed = true;
    // Read with no simulation time after the permission is given: the brake is still held, so the
    // answer has to change at once.
    EXPECT_TRUE(car->reversing());
    seconds(3);
    EXPECT_LT(car->forward_speed(), -1.0f);
    EXPECT_LT(car->owner().position().z, -1.0f);
    EXPECT_EQ(car->current_gear(), 0);
        EXPECT_GT(car->speed_kmh(), 7.5f) << "reverse reaches walking-plus pace within three seconds";
    EXPECT_LE(car->speed_kmh(), 10.0f);
    // Throttle while reversing brakes to a standstill and holds there: it never drives
    // forward while REV is chosen.
    car->brake = 0;
    car->throttle = 1;
    seconds(3);
    EXPECT_LT(car->speed_kmh(), 0.5f);
    EXPECT_TRUE(car->reversing());
    car->throttle = 0;
    // The inputs are swapped back while the permission still stands, so the brake must drive
    // backward again from the standstill.
    car->brake = 1;
    seconds(2);
    EXPECT_LT(car->forward_speed(), -1.0f);
    // Taking the permission away while rolling backward: the brake brakes again.
    car->reverse_allowed = false;
    seconds(3);
    EXPECT_LT(car->speed_kmh(), 0.5f);
}

TEST_F(vehicle_test, speed_is_the_horizontal_speed_of_the_body_in_kmh) {
    car->engine_running = true;
    car->throttle = 1;
    car->steer = 0.5f;
    seconds(5);
    // Taken after the last step, so it matches the state that the speed is read from. Vertical
    // motion is left out: x = 3 and z = 4 m/s give 5 m/s, or 18 km/h.
    const glm::vec3 v = car->body()->velocity();
    EXPECT_GT(car->speed_kmh(), 10.0f);
    EXPECT_NEAR(car->speed_kmh(), std::sqrt(v.x * v.x + v.z * v.z) * 3.6f, 1e-3f);
    EXPECT_GT(car->owner().position().x, 1.0f) << "positive steer turns toward +x";
    car->pin_speed(42.5f);
    EXPECT_FLOAT_EQ(car->speed_kmh(), 42.5f);
    // No time passes while the speed is pinned, so the velocity taken earlier is still the right
    // one to compare with.
    car->pin_speed(std::nullopt);
    EXPECT_NEAR(car->speed_kmh(), std::sqrt(v.x * v.x + v.z * v.z) * 3.6f, 1e-3f);
}

TEST_F(vehicle_test, freezing_holds_it_under_throttle_and_release_lets_it_drive_on) {
    car->engine_running = true;
    car->throttle = 1;
    seconds(3);
    ASSERT_GT(car->speed_kmh(), 5.0f);
    car->body()->set_kinematic(true);
    frames(2);
    const glm::vec3 held = car->owner().position();
    seconds(3);
    // An exact comparison without tolerance: a frozen body may not move at all, even with full
    // throttle still applied.
    EXPECT_EQ(car->owner().position(), held);
    EXPECT_EQ(car->speed_kmh(), 0.0f);
    // Engine and throttle were never touched during the freeze, so releasing the body is enough to
    // make it pull away again.
    car->body()->set_kinematic(false);
    seconds(3);
    EXPECT_GT(car->speed_kmh(), 5.0f);
    EXPECT_GT(car->owner().position().z, held.z + 2.0f);
}

TEST_F(vehicle_test, engine_pitch_and_volume_follow_the_revs_between_the_limits) {
    car->min_pitch = 0.9f;
    car->max_pitch = 2.1f;
    car->min_volume = 0.5f;
    car->max_volume = 0.7f;
    EXPECT_FLOAT_EQ(car->engine_pitch(), 0.9f) << "engine off";
    EXPECT_FLOAT_EQ(car->engine_volume(), 0.0f);
    car->engine_running = true;
    seconds(0.5);
    EXPECT_FLOAT_EQ(car->engine_pitch(), 0.9f) << "idle";
    EXPECT_FLOAT_EQ(car->engine_volume(), 0.5f);
    car->throttle = 1;
    seconds(3);
    // Position of the revs between idle (0) and maximum (1). The bounds keep it away from both
    // ends, where a fixed or clamped output could pass. At t = 0.5 the pitch would be 1.5 and the
    // volume 0.6.
    const float t = (car->engine_rpm() - car->idle_rpm) / (car->max_rpm - car->idle_rpm);
    ASSERT_GT(t, 0.1f);
    ASSERT_LT(t, 1.0f);
    EXPECT_NEAR(car->engine_pitch(), 0.9f + 1.2f * t, 1e-5f);
    EXPECT_NEAR(car->engine_volume(), 0.5f + 0.2f * t, 1e-5f);
    // Limits given the other way round are applied as given.
    car->min_pitch = 2.0f;
    car->max_pitch = 1.0f;
    EXPECT_NEAR(car->engine_pitch(), 2.0f - t, 1e-5f);
}

// No step runs here, so the pin and its removal must show immediately; the vehicle has not moved,
// so the gearbox's own answer is 0.
TEST_F(vehicle_test, pinned_gear_reads_back_and_unpinning_returns_the_gearbox) {
    car->pin_gear(3);
    EXPECT_EQ(car->current_gear(), 3);
    car->pin_gear(std::nullopt);
    EXPECT_EQ(car->current_gear(), 0);
}

TEST_F(vehicle_test, a_respawn_teleport_keeps_the_vehicle_state) {
    car->engine_running = true;
    car->throttle = 1;
    seconds(5);
    const int gear = car->current_gear();
    // Gear 0 is also the starting gear, so a gearbox reset by the teleport could only be noticed
    // from a higher one.
    ASSERT_GE(gear, 1);
    EXPECT_EQ(car->relocations(), 0) << "driving is no relocation";
    car->owner().set_position({100, 2, 100});
    frames(1);
    EXPECT_NEAR(car->owner().position().x, 100.0f, 0.5f);
    steps(1);
    EXPECT_EQ(car->relocations(), 1);
    EXPECT_EQ(car->current_gear(), gear);
    EXPECT_GT(car->speed_kmh(), 5.0f);
}

}  // namespace

namespace {

// At speed a full input turns the wheels less, so the sideways pull stays the bus's;
// with the help off it is full lock at any speed.
TEST_F(vehicle_test, the_largest_steering_angle_falls_with_speed_unless_the_help_is_off) {
    car->max_steer_degrees = 38.0f;
    car->lateral_g = 0.3f;
    EXPECT_FLOAT_EQ(car->steer_limit_degrees(), 38.0f) << "standing";
    car->engine_running = true;
    car->steer = 1.0f;
    // Sets 50 km/h directly, converted to m/s and turned from the vehicle's forward axis into
    // world space, instead of waiting for it to accelerate.
    car->body()->set_velocity(car->owner().rotation() * glm::vec3(0, 0, 50.0f / 3.6f));
    frames(1);
    const float at_speed = car->steer_limit_degrees();
    EXPECT_LT(at_speed, 7.0f);
    EXPECT_GT(at_speed, 4.0f);
    seconds(0.5);
    // The wheels have had half a second to turn under full input; the half degree of slack allows
    // for the limit moving as the speed changes.
    EXPECT_LE(car->steer_angle_degrees(), car->steer_limit_degrees() + 0.5f);
    car->steering_help = false;
    EXPECT_FLOAT_EQ(car->steer_limit_degrees(), 38.0f);
}

// A body under the vehicle with a build gives its weight and wheels; the first active
// one counts.
TEST_F(vehicle_test, the_active_body_gives_the_build) {
    // Both bodies get the same steering values, so only mass and wheelbase tell which build was
    // applied.
    auto body = [&](const char* name, float mass, float wheelbase, bool active) -> platform::vehicle_build& {
        auto& o = make(name, {0, 0, 0}, &car->owner());
        o.set_active(active);
        auto& b = o.add_component<platform::vehicle_build>();
        b.mass = mass;
        b.wheelbase = wheelbase;
        b.max_steer_degrees = 33.0f;
        b.steer_seconds = 2.0f;
        return b;
    };
    // The inactive body is added first on purpose: taking simply the first child would give 12000
    // and fail the checks below.
    body("bus_body", 12000, 6.0f, false);
    body("truck_body", 20000, 6.8f, true);
    frames(2);
    EXPECT_FLOAT_EQ(car->body()->mass, 20000.0f);
    EXPECT_FLOAT_EQ(car->wheelbase, 6.8f);
    EXPECT_FLOAT_EQ(car->max_steer_degrees, 33.0f);
    EXPECT_FLOAT_EQ(car->steer_seconds, 2.0f);
    EXPECT_EQ(car->wheel_count(), 4);
    seconds(1.5);
    EXPECT_LT(car->speed_kmh(), 0.5f) << "rebuilt wheels stand as before";
}

}  // namespace
