// Spline traffic movers.
#include "platform/spline_follower.h"

#include <algorithm>
#include <glm/glm.hpp>

#include "engine/runtime.h"

namespace platform {

// Moves the owner along a curve through its points: start puts it on the first one, and each
// physics step turns speed into an advance along the curve, then sets position and heading from
// it. The place is kept as segment_ and t_, and distance left at a segment's end carries into the
// next. Four points make 4 segments when looped and 3 when open; fewer than two make none, and the
// mover stays where it is.
int spline_follower::segment_count() const {
    const int n = static_cast<int>(points.size());
    if (n < 2) return 0;
    return loop ? n : n - 1;
}

// Open paths repeat their end points as the outer controls.
glm::vec3 spline_follower::control(int i) const {
    // Needs at least one point, which start and physics_step check first. The double modulo brings
    // negative indices into range too: with 4 looped points, -1 becomes 3 and 5 becomes 1.
    const int n = static_cast<int>(points.size());
    if (loop)
        i = ((i % n) + n) % n;
    else
        i = std::clamp(i, 0, n - 1);
    return points[static_cast<std::size_t>(i)]->position();
}

glm::vec3 spline_follower::curve_point(int s, float t) const {
    const glm::vec3 p0 = control(s - 1), p1 = control(s), p2 = control(s + 1), p3 = control(s + 2);
    const float t2 = t * t, t3 = t2 * t;
    // At t = 0 this is p1 and at t = 1 it is p2, so neighbouring segments meet; p0 and p3 only
    // shape the bend.
    return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}

glm::vec3 spline_follower::curve_tangent(int s, float t) const {
    const glm::vec3 p0 = control(s - 1), p1 = control(s), p2 = control(s + 1), p3 = control(s + 2);
    const float t2 = t * t;
    return 0.5f * ((p2 - p0) + 2.0f * (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t +
                   3.0f * (3.0f * p1 - p0 - 3.0f * p2 + p3) * t2);
}

void spline_follower::pause(double seconds) {
    paused_ = true;
    // -1 means no time limit: physics_step ends a pause by itself only when resume_at_ is not
    // negative.
    resume_at_ = seconds > 0.0 ? rt().game_time() + seconds : -1.0;
}

void spline_follower::start() {
    if (segment_count() > 0) owner().set_position(curve_point(0, 0.0f));
}

void spline_follower::physics_step() {
    if (paused_ && resume_at_ >= 0.0 && rt().game_time() >= resume_at_) paused_ = false;
    if (!moving()) return;
    const int segments = segment_count();
    float left = speed * static_cast<float>(rt().fixed_step());
    // Steps are short next to the segments, so the tangent's length stands in for the
    // arc length over one step.
    for (int guard = 0; left > 0.0f && guard <= segments; ++guard) {
        // The floor keeps the division finite where points coincide and the tangent vanishes.
        const float rate = std::max(glm::length(curve_tangent(segment_, t_)), 1e-4f);
        const float dt = left / rate;
        if (t_ + dt < 1.0f) {
            t_ += dt;
            break;
        }
        // With a rate of 10, t_ at 0.9 and 3 units left, 1 unit ends this segment and 2 go on into
        // the next.
        left -= (1.0f - t_) * rate;
        t_ = 0.0f;
        if (segment_ + 1 < segments)
            ++segment_;
        else if (loop)
            segment_ = 0;
        else {
            // Staying at 1 in the last segment puts the mover exactly on the end point.
            t_ = 1.0f;
            finished_ = true;
            break;
        }
    }
    engine::object& o = owner();
    const glm::vec3 pos = curve_point(segment_, t_);
    o.set_position(pos);
    const glm::vec3 tan = curve_tangent(segment_, t_);
    const glm::vec3 flat(tan.x, 0.0f, tan.z);
    if (face_travel && glm::length(flat) > 1e-4f) o.look_at(pos + flat);
}

void spline_follower::describe(engine::type_builder<spline_follower>& t) {
    t.field("points", &spline_follower::points);
    t.field("speed", &spline_follower::speed);
    t.field("loop", &spline_follower::loop);
    t.field("face_travel", &spline_follower::face_travel);
}

HR_COMPONENT_AS(spline_follower, "spline_follower")

}  // namespace platform
