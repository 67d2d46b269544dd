// Waypoint traffic movers.
#include "platform/waypoint_follower.h"

#include <glm/glm.hpp>

#include "engine/runtime.h"

namespace platform {

// Keeps the position of one waypoint, keyed by index and transform revision, so a step toward an
// unmoved target reuses it. The index must be in range and the pointer set, since both are used
// unchecked.
glm::vec3 waypoint_follower::target_of(std::size_t i) {
    engine::object& w = *waypoints[i];
    const std::uint64_t rev = w.transform_revision();
    if (i != cached_index_ || rev != cached_revision_) {
        cached_index_ = i;
        cached_revision_ = rev;
        cached_position_ = w.position();
    }
    return cached_position_;
}

void waypoint_follower::physics_step() {
    if (!moving()) return;
    engine::object& o = owner();
    glm::vec3 pos = o.position();
    // The distance this step may cover, spent across as many waypoints as it reaches: with 0.1
    // left and a waypoint 0.04 away, the mover lands there and carries 0.06 toward the next.
    float left = speed * static_cast<float>(rt().fixed_step());
    glm::vec3 heading(0.0f);
    // Bounded: waypoints on top of each other must not spin this forever.
    for (std::size_t guard = 0; left > 0.0f && !finished_ && guard <= waypoints.size(); ++guard) {
        // The public list may have shrunk since the last step.
        if (next_ >= waypoints.size()) next_ = 0;
        const glm::vec3 target = target_of(next_);
        const glm::vec3 d = target - pos;
        const float dist = glm::length(d);
        // On top of the target there is no direction to normalise, so the previous heading stands.
        if (dist > 1e-6f) heading = d / dist;
        if (dist > left) {
            pos += heading * left;
            left = 0.0f;
            break;
        }
        pos = target;
        left -= dist;
        if (next_ + 1 < waypoints.size())
            ++next_;
        else if (loop)
            next_ = 0;
        else
            finished_ = true;
    }
    o.set_position(pos);
    const glm::vec3 flat(heading.x, 0.0f, heading.z);
    // Only the horizontal part counts, so slopes do not pitch the object.
    if (face_travel && glm::length(flat) > 1e-4f) o.look_at(pos + flat);
}

void waypoint_follower::describe(engine::type_builder<waypoint_follower>& t) {
    t.field("waypoints", &waypoint_follower::waypoints);
    t.field("speed", &waypoint_follower::speed);
    t.field("loop", &waypoint_follower::loop);
    t.field("waiting", &waypoint_follower::waiting);
    t.field("face_travel", &waypoint_follower::face_travel);
}

HR_COMPONENT_AS(waypoint_follower, "waypoint_follower")

}  // namespace platform
