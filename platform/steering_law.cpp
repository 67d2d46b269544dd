// Steering rates and limits of the heavy vehicles.
#include "platform/steering_law.h"

#include <algorithm>
#include <cmath>

namespace platform {

float follow_key_steer(float current, float target, float dt, float centre_to_lock) {
    if (!std::isfinite(current)) current = 0.0f;
    if (!std::isfinite(target)) target = 0.0f;
    target = std::clamp(target, -1.0f, 1.0f);
    if (!(dt > 0.0f)) return current;
    const float out_rate = 1.0f / std::max(centre_to_lock, 0.05f);
    const float back_rate = 2.0f * out_rate;
    // Pressed the other way: back to the centre at the fast rate first, then out.
    if (target * current < 0.0f) {
        const float to_centre = std::fabs(current) / back_rate;
        if (dt <= to_centre) return current - std::copysign(back_rate * dt, current);
        current = 0.0f;
        dt -= to_centre;
    }
    const float rate = std::fabs(target) < std::fabs(current) ? back_rate : out_rate;
    const float step = rate * dt;
    return std::clamp(current + std::clamp(target - current, -step, step), -1.0f, 1.0f);
}

float shape_direct_steer(float input, float sensitivity) {
    if (!std::isfinite(input)) return 0.0f;
    input = std::clamp(input, -1.0f, 1.0f);
    if (!std::isfinite(sensitivity) || sensitivity < 0.25f || sensitivity > 4.0f) sensitivity = 1.0f;
    const float shaped = std::pow(std::fabs(input), 1.0f / sensitivity);
    return input < 0.0f ? -shaped : shaped;
}

float steer_limit(float full_lock, float wheelbase, float lateral_accel, float speed) {
    full_lock = std::max(full_lock, 0.0f);
    const float v2 = speed * speed;
    if (!(lateral_accel > 0.0f) || !(wheelbase > 0.0f) || v2 < 1e-4f) return full_lock;
    // Steady turn of a long vehicle: radius L / tan(angle), sideways acceleration v² / r.
    return std::min(full_lock, std::atan(wheelbase * lateral_accel / v2));
}

}  // namespace platform
