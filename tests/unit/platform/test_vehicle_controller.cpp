// The heavy vehicle on the Bullet world: drive, gearbox, engine switch, reverse
// permission, freezing, speed reading, the engine-sound mapping and the air brakes.
#include <algorithm>
#include <cmath>

#include "engine/audio_source.h"
#include "platform/vehicle_build.h"
#include "platform/vehicle_controller.h"
#include "support/physics_fixture.h"

namespace {

// Drives one bus on flat ground by setting its inputs, letting simulated time pass and reading
// back speed, gear, revs, sound and position. The inputs keep their values until changed, so later
// parts of a test start from what earlier parts left behind. SetUp lets the bus settle first,
// since speed and height readings would otherwise include the drop onto its springs. Pins and
// limits are read without a step, while motion, sound sources and builds need time to pass.
class vehicle_controller : public test::physics_test {
protected:
    void SetUp() override {
        physics_test::SetUp();
        ground();
        car = &bus();
        seconds(1.5);  // settle on the springs
    }
    float height() { return car->owner().position().y; }
    platform::vehicle_controller* car = nullptr;
};

TEST_F(vehicle_controller, settles_on_its_wheels_and_stands_still) {
    EXPECT_EQ(car->wheel_count(), 4);
    EXPECT_GT(height(), 0.6f);
    EXPECT_LT(height(), 1.0f);
    EXPECT_LT(car->speed_kmh(), 0.5f);
    const glm::vec3 at = car->owner().position();
    seconds(2);
    EXPECT_LT(glm::length(car->owner().position() - at), 0.05f);
}

TEST_F(vehicle_controller, throttle_with_the_engine_running_speeds_up_and_shifts_from_gear_0_to_1) {
    car->engine_running = true;
    car->throttle = 1;
    EXPECT_EQ(car->current_gear(), 0);
    bool shifted = false;
    float speed_at_shift = 0;
    // The loop ends on the frame that first shows gear 1, so the speed is the one at the shift;
    // without a shift it gives up after 480 frames.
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

TEST_F(vehicle_controller, no_drive_with_the_engine_off) {
    car->throttle = 1;
    seconds(3);
    EXPECT_LT(car->speed_kmh(), 0.5f);
    EXPECT_EQ(car->engine_rpm(), 0.0f);
}

// More torque, more pull: the default is livelier than the parking-mode value, and the
// turbo adds to it.
TEST_F(vehicle_controller, torque_and_turbo_set_the_pull) {
    // The runs share one vehicle, so each call puts it back at the origin, facing +z and stopped.
    // The throttle is cleared before the second of settling because the run before left it fully
    // open with the engine on.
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
    // The three runs happen in the order written. The checks compare them by ratio: if the gentle
    // run reached 10 km/h, the lively one would have to pass 13.
    const float gentle = speed_after(5000, false), lively = speed_after(9000, false), boosted = speed_after(9000, true);
    EXPECT_GT(gentle, 5.0f);
    EXPECT_GT(lively, gentle * 1.3f);
    EXPECT_GT(boosted, lively * 1.1f);
    EXPECT_LT(boosted, 60.0f);
}

TEST_F(vehicle_controller, brake_at_a_standstill_drives_backward_only_while_reverse_is_allowed) {
    car->engine_running = true;
    car->brake = 1;
    seconds(3);
    EXPECT_LT(car->speed_kmh(), 0.5f) << "without the permission the brake only holds";
    EXPECT_FALSE(car->reversing());
    car->reverse_allowed = true;
    // No time has passed since the permission was given: with the brake held at a standstill, the
    // answer changes at once.
    EXPECT_TRUE(car->reversing());
    seconds(3);
    // Forward speed carries a sign and is negative in reverse, while the km/h reading has none, so
    // both are checked.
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
    // The permission still stands, so the brake moves the vehicle backward from rest again.
    car->brake = 1;
    seconds(2);
    EXPECT_LT(car->forward_speed(), -1.0f);
    // Taking the permission away while rolling backward: the brake brakes again.
    car->reverse_allowed = false;
    seconds(3);
    EXPECT_LT(car->speed_kmh(), 0.5f);
}

TEST_F(vehicle_controller, speed_is_the_horizontal_speed_of_the_body_in_kmh) {
    car->engine_running = true;
    car->throttle = 1;
    car->steer = 0.5f;
    seconds(5);
    const glm::vec3 v = car->body()->velocity();
    EXPECT_GT(car->speed_kmh(), 10.0f);
    // The vertical part is left out: a velocity of 3 along x and 4 along z gives 5 m/s, or 18
    // km/h, whatever y is.
    EXPECT_NEAR(car->speed_kmh(), std::sqrt(v.x * v.x + v.z * v.z) * 3.6f, 1e-3f);
    EXPECT_GT(car->owner().position().x, 1.0f) << "positive steer turns toward +x";
    car->pin_speed(42.5f);
    EXPECT_FLOAT_EQ(car->speed_kmh(), 42.5f);
    car->pin_speed(std::nullopt);
    // The velocity was taken before the pin, so a match here shows that pinning changed the
    // reading and not the motion.
    EXPECT_NEAR(car->speed_kmh(), std::sqrt(v.x * v.x + v.z * v.z) * 3.6f, 1e-3f);
}

TEST_F(vehicle_controller, freezing_holds_it_under_throttle_and_release_lets_it_drive_on) {
    car->engine_running = true;
    car->throttle = 1;
    seconds(3);
    ASSERT_GT(car->speed_kmh(), 5.0f);
    car->body()->set_kinematic(true);
    // Two frames let the freeze take hold before the position is noted, because the later
    // comparison is exact.
    frames(2);
    const glm::vec3 held = car->owner().position();
    seconds(3);
    EXPECT_EQ(car->owner().position(), held);
    EXPECT_EQ(car->speed_kmh(), 0.0f);
    // The throttle was never let go, so the vehicle pulls away again without new input.
    car->body()->set_kinematic(false);
    seconds(3);
    EXPECT_GT(car->speed_kmh(), 5.0f);
    EXPECT_GT(car->owner().position().z, held.z + 2.0f);
}

TEST_F(vehicle_controller, engine_pitch_and_volume_follow_the_revs_between_the_limits) {
    car->min_pitch = 0.9f;
    car->max_pitch = 2.1f;
    car->min_volume = 0.5f;
    car->max_volume = 0.7f;
    EXPECT_FLOAT_EQ(car->engine_pitch(), 0.9f) << "engine off";
    // A stopped engine is silent, below even the minimum volume, while the pitch stays at its
    // minimum.
    EXPECT_FLOAT_EQ(car->engine_volume(), 0.0f);
    car->engine_running = true;
    seconds(0.5);
    EXPECT_FLOAT_EQ(car->engine_pitch(), 0.9f) << "idle";
    EXPECT_FLOAT_EQ(car->engine_volume(), 0.5f);
    car->throttle = 1;
    seconds(3);
    // Share of the way from idle to top revs. At 0.5 the pitch would be 0.9 + 0.6 = 1.5 and the
    // volume 0.6. The two asserts below keep it off the ends, where a clamp could hide a wrong
    // slope.
    const float t = (car->engine_rpm() - car->idle_rpm) / (car->max_rpm - car->idle_rpm);
    ASSERT_GT(t, 0.1f);
    ASSERT_LT(t, 1.0f);
    EXPECT_NEAR(car->engine_pitch(), 0.9f + 1.2f * t, 1e-5f);
    EXPECT_NEAR(car->engine_volume(), 0.5f + 0.2f * t, 1e-5f);
    // Limits given the other way round are applied as given.
    car->min_pitch = 2.0f;
    car->max_pitch = 1.0f;
    // No time passes after the limits are swapped, so the same share applies: at 0.25 the pitch
    // would be 1.75.
    EXPECT_NEAR(car->engine_pitch(), 2.0f - t, 1e-5f);
}

// The engine source follows the revs across its clip's layers and keeps playing, without
// a new play, when the controller moves from the idle to the high clip.
TEST_F(vehicle_controller, engine_source_layer_position_follows_the_revs_and_a_clip_change_is_no_restart) {
    engine::audio_clip idle("idle"), high("high");
    auto& src = make("engine", {0, 0, 0}, &car->owner()).add_component<engine::audio_source>();
    src.loop = true;
    car->engine_source = &src;
    car->idle_clip = &idle;
    car->high_clip = &high;
    car->engine_running = true;
    seconds(0.5);
    ASSERT_TRUE(src.playing());
    EXPECT_EQ(src.clip, &idle);
    EXPECT_FLOAT_EQ(src.layer_position, 0.0f);
    // Noted once the idle clip is running, so a later play started by the clip change would show
    // as a higher count.
    const auto plays = src.play_count();
    car->throttle = 1;
    float top = 0;
    for (int i = 0; i < 60 * 6; ++i) {
        frames(1);
        const float t = (car->engine_rpm() - car->idle_rpm) / (car->max_rpm - car->idle_rpm);
        ASSERT_NEAR(src.layer_position, std::clamp(t, 0.0f, 1.0f), 1e-5f);
        // The highest value is kept because the revs can fall again after a gear change.
        top = std::max(top, src.layer_position);
    }
    EXPECT_GT(top, 0.5f) << "the drive reached the high clip";
    EXPECT_EQ(src.play_count(), plays) << "a clip change while running is not a new play";
    car->engine_running = false;
    frames(1);
    EXPECT_FALSE(src.playing());
}

// The air brakes release once as the vehicle comes to rest under the brake from a speed,
// not when it rolls to a stop, nor when the brake is touched at a crawl.
TEST_F(vehicle_controller, air_brakes_release_once_at_rest_after_braking_from_speed) {
    auto& hiss = make("hiss", {0, 0, 0}, &car->owner()).add_component<engine::audio_source>();
    car->air_brake_source = &hiss;
    // Clears the brake, opens the throttle until the wanted speed or 600 frames, then lets go. The
    // caller has to check the speed, since running out of frames is not reported.
    auto drive_to = [&](float kmh) {
        car->engine_running = true;
        car->brake = 0;
        car->throttle = 1;
        for (int i = 0; i < 60 * 10 && car->speed_kmh() < kmh; ++i) frames(1);
        car->throttle = 0;
    };
    drive_to(20);
    ASSERT_GE(car->speed_kmh(), 20.0f);
    car->brake = 1;
    // Frame 0 is a valid answer, so -1 stands for no release yet.
    int at_rest = -1;
    for (int i = 0; i < 60 * 8 && at_rest < 0; ++i) {
        frames(1);
        if (hiss.play_count() > 0) at_rest = i;
    }
    ASSERT_GE(at_rest, 0) << "no release at rest";
    EXPECT_LT(car->speed_kmh(), 2.0f);
    seconds(2);
    EXPECT_EQ(hiss.play_count(), 1u) << "holding the brake at rest releases once";

    // Rolling to a stop without the brake.
    drive_to(15);
    // The count is never reset, so it must still be 1 from the first stop. The loop aims for 0.3
    // km/h and the check below allows 0.5.
    for (int i = 0; i < 60 * 30 && car->speed_kmh() > 0.3f; ++i) frames(1);
    ASSERT_LT(car->speed_kmh(), 0.5f);
    car->brake = 1;
    seconds(1);
    EXPECT_EQ(hiss.play_count(), 1u) << "braking only once at rest";

    // The brake touched at a crawl.
    drive_to(3);
    car->brake = 1;
    seconds(3);
    EXPECT_EQ(hiss.play_count(), 1u);
}

TEST_F(vehicle_controller, pinned_gear_reads_back_and_unpinning_returns_the_gearbox) {
    car->pin_gear(3);
    EXPECT_EQ(car->current_gear(), 3);
    car->pin_gear(std::nullopt);
    EXPECT_EQ(car->current_gear(), 0);
}

TEST_F(vehicle_controller, a_respawn_teleport_keeps_the_vehicle_state) {
    car->engine_running = true;
    car->throttle = 1;
    seconds(5);
    const int gear = car->current_gear();
    ASSERT_GE(gear, 1);
    EXPECT_EQ(car->relocations(), 0) << "driving is no relocation";
    car->owner().set_position({100, 2, 100});
    frames(1);
    EXPECT_NEAR(car->owner().position().x, 100.0f, 0.5f);
    // A single frame need not contain a fixed step, so one is run before the relocation count is
    // read.
    steps(1);
    EXPECT_EQ(car->relocations(), 1);
    EXPECT_EQ(car->current_gear(), gear);
    EXPECT_GT(car->speed_kmh(), 5.0f);
}

TEST_F(vehicle_controller, a_relocation_ends_a_fall_and_keeps_the_road_speed) {
    // At -120 the body would drop 2.4 units in one step of 0.02 s, more than the height of 1 it is
    // set down at. Only the 8 along z should survive the move.
    car->body()->set_velocity({0, -120, 8});
    car->owner().set_position({100, 1, 100});
    steps(1);
    EXPECT_EQ(car->relocations(), 1);
    EXPECT_GT(car->body()->velocity().y, -1.0f) << "the fall does not go on through the ground";
    EXPECT_NEAR(car->body()->velocity().z, 8.0f, 0.5f);
    seconds(1);
    EXPECT_GT(height(), 0.6f);
}

}  // namespace

namespace {

// At speed a full input turns the wheels less, so the sideways pull stays the bus's;
// with the help off it is full lock at any speed.
TEST_F(vehicle_controller, the_largest_steering_angle_falls_with_speed_unless_the_help_is_off) {
    car->max_steer_degrees = 38.0f;
    car->lateral_g = 0.3f;
    EXPECT_FLOAT_EQ(car->steer_limit_degrees(), 38.0f) << "standing";
    car->engine_running = true;
    car->steer = 1.0f;
    // The speed is turned into the vehicle's own forward direction, so it is pure forward motion
    // whatever the heading.
    car->body()->set_velocity(car->owner().rotation() * glm::vec3(0, 0, 50.0f / 3.6f));
    frames(1);
    // For a wheelbase of 6 the angle that pulls 0.3 g at 13.9 m/s is atan(0.3 * 9.81 * 6 /
    // 13.9^2), about 5.2 degrees, which the range below surrounds.
    const float at_speed = car->steer_limit_degrees();
    EXPECT_LT(at_speed, 7.0f);
    EXPECT_GT(at_speed, 4.0f);
    // The wheels get time to turn toward the full input. The limit itself moves with the speed,
    // hence the half degree of slack.
    seconds(0.5);
    EXPECT_LE(car->steer_angle_degrees(), car->steer_limit_degrees() + 0.5f);
    car->steering_help = false;
    EXPECT_FLOAT_EQ(car->steer_limit_degrees(), 38.0f);
}

// A body under the vehicle with a build gives its weight and wheels; the first active
// one counts.
TEST_F(vehicle_controller, the_active_body_gives_the_build) {
    // Steering angle and time are the same for both bodies, so only mass and wheelbase tell which
    // one was used. The active flag is set before the build is added, so the inactive body's build
    // never appears on an active object.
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
    // The inactive body comes first, so taking simply the first build found would give 12000 and
    // fail.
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
