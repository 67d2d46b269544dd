// The heavy vehicles' steering curves: how fast keys move the wheels, how the direct
// schemes respond, and how the largest angle falls with speed.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/steering_law.h"

namespace {

float held(float from, float target, float seconds, float centre_to_lock) {
    float v = from;
    for (int i = 0; i < int(seconds * 60.0f + 0.5f); ++i)
        v = platform::follow_key_steer(v, target, 1.0f / 60.0f, centre_to_lock);
    return v;
}

TEST(steering_law, keys_reach_full_lock_in_the_vehicles_time_and_run_back_twice_as_fast) {
    const struct {
        float from, target, seconds, want;
    } cases[] = {
        {0.0f, 1.0f, 0.75f, 0.5f},   // half way out in half the time
        {0.0f, 1.0f, 1.5f, 1.0f},    // full lock
        {0.0f, -1.0f, 3.0f, -1.0f},  // and no further
        {1.0f, 0.0f, 0.375f, 0.5f},  // let go: back at twice the rate
        {1.0f, 0.0f, 0.75f, 0.0f},   // centred, and stays there
        {1.0f, -1.0f, 0.75f, 0.0f},  // the other way: the fast run back to the centre first
        {1.0f, -1.0f, 1.5f, -0.5f},  // then out at the slow rate
        {0.0f, 0.4f, 3.0f, 0.4f},    // a part input is held where it is asked
    };
    for (const auto& c : cases)
        EXPECT_NEAR(held(c.from, c.target, c.seconds, 1.5f), c.want, 0.02f)
            << c.from << " toward " << c.target << " for " << c.seconds << " s";
    EXPECT_NEAR(held(0.0f, 1.0f, 1.0f, 2.0f), 0.5f, 0.02f) << "a slower vehicle takes longer";
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(platform::follow_key_steer(nan, 1.0f, 0.0f, 1.5f), 0.0f);
    EXPECT_EQ(platform::follow_key_steer(0.3f, nan, 10.0f, 1.5f), 0.0f);
}

TEST(steering_law, direct_steering_keeps_its_ends_and_shapes_the_middle) {
    EXPECT_FLOAT_EQ(platform::shape_direct_steer(0.5f, 1.0f), 0.5f);
    EXPECT_FLOAT_EQ(platform::shape_direct_steer(-0.25f, 2.0f), -0.5f);
    EXPECT_FLOAT_EQ(platform::shape_direct_steer(0.25f, 0.5f), 0.0625f);
    for (float s : {0.5f, 1.0f, 2.0f}) {
        EXPECT_FLOAT_EQ(platform::shape_direct_steer(1.0f, s), 1.0f);
        EXPECT_FLOAT_EQ(platform::shape_direct_steer(-3.0f, s), -1.0f);
        EXPECT_FLOAT_EQ(platform::shape_direct_steer(0.0f, s), 0.0f);
    }
    EXPECT_FLOAT_EQ(platform::shape_direct_steer(0.5f, 100.0f), 0.5f) << "a nonsense sensitivity is linear";
    EXPECT_FLOAT_EQ(platform::shape_direct_steer(std::numeric_limits<float>::infinity(), 1.0f), 0.0f);
}

TEST(steering_law, the_largest_angle_is_full_lock_at_a_crawl_and_holds_the_sideways_pull_at_speed) {
    const float lock = 38.0f * 3.14159265f / 180.0f, wheelbase = 6.0f, pull = 0.3f * 9.81f;
    EXPECT_FLOAT_EQ(platform::steer_limit(lock, wheelbase, pull, 0.0f), lock);
    EXPECT_FLOAT_EQ(platform::steer_limit(lock, wheelbase, pull, 10.0f / 3.6f), lock);
    float last = lock;
    for (float kmh : {20.0f, 30.0f, 50.0f, 80.0f}) {
        const float v = kmh / 3.6f, a = platform::steer_limit(lock, wheelbase, pull, v);
        EXPECT_LT(a, last) << kmh << " km/h";
        last = a;
        // The steady turn at that angle pulls 0.3 g.
        EXPECT_NEAR(v * v * std::tan(a) / wheelbase, pull, 1e-3f) << kmh << " km/h";
    }
    EXPECT_NEAR(platform::steer_limit(lock, wheelbase, pull, 50.0f / 3.6f) * 180.0f / 3.14159265f, 5.2f, 0.1f);
    EXPECT_FLOAT_EQ(platform::steer_limit(lock, wheelbase, 0.0f, 20.0f), lock) << "no pull given: no limit";
}

}  // namespace
