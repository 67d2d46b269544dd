// How a heavy vehicle's steering follows the player: keys and touch buttons turn the
// wheels at a limited rate and let them run back to the centre when released; the
// steering wheel, joystick and tilt pass the player's hand straight through, shaped by
// a sensitivity. At speed the largest angle falls so that a full input gives the
// sideways acceleration the vehicle is built for instead of a sports car's.
#pragma once

namespace platform {

// Keys and buttons: `current` (-1..1) moved toward `target` (-1, 0 or 1, or anything
// between) for `dt` seconds. Going out takes `centre_to_lock` seconds from the centre
// to full lock; coming back toward the centre (released, or the other way pressed) is
// twice as fast, as a wheel let go runs back on its own.
float follow_key_steer(float current, float target, float dt, float centre_to_lock);

// Wheel, joystick and tilt: the hand's position (-1..1) through a response curve.
// Sensitivity 1 is linear; above 1 small movements steer more, below 1 less; full
// deflection is always full lock. Out-of-range or non-finite values act as 1.
float shape_direct_steer(float input, float sensitivity);

// The largest road-wheel angle (radians) at `speed` (m/s): full lock at a crawl, and
// above that the angle at which a vehicle of this wheelbase turns with `lateral_accel`
// (m/s²) sideways, never more than the lock.
float steer_limit(float full_lock, float wheelbase, float lateral_accel, float speed);

}  // namespace platform
