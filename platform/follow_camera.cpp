// The outside camera's following, swing and scenery test.
#include "platform/follow_camera.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/bullet_world.h"
#include "engine/rigid_body.h"
#include "engine/runtime.h"

namespace platform {

namespace {

// Places the camera behind the target every frame and aims it at a point above the target's
// origin. update smooths the heading, adds a lead into turns and the player's swing from orbit,
// and turns the result into a direction and arm length. clear_to then shortens the arm where
// scenery is in the way. Angles are in degrees and wrapped by this helper, so differences take the
// short way round.
float wrap(float d) {
    while (d > 180.0f) d -= 360.0f;
    while (d < -180.0f) d += 360.0f;
    return d;
}

// Heading is 0 along +z and 90 along +x, taken from the forward axis flattened onto the ground.
float heading_of(const engine::object& o) {
    const glm::vec3 f = o.rotation() * glm::vec3(0, 0, 1);
    return glm::degrees(std::atan2(f.x, f.z));
}

// Exponential approach over `dt` with time constant `tau`.
float follow(float tau, float dt) { return tau <= 1e-3f ? 1.0f : 1.0f - std::exp(-dt / tau); }

}  // namespace

// Adds to the swing and sets held_, which stops update from drifting it back. Pitch stays within
// -10 to 45 degrees, while yaw may go all the way round.
void follow_camera::orbit(float yaw_degrees, float pitch_degrees) {
    if (!std::isfinite(yaw_degrees) || !std::isfinite(pitch_degrees)) return;
    held_ = true;
    swing_yaw_ = wrap(swing_yaw_ + yaw_degrees);
    swing_pitch_ = std::clamp(swing_pitch_ + pitch_degrees, -10.0f, 45.0f);
}

// Sweeps a ball rather than a ray, so the camera keeps its radius away from walls. The result lies
// on the line between the two points, which lets update use its distance as the reach.
glm::vec3 follow_camera::clear_to(glm::vec3 from, glm::vec3 to) const {
    auto* world = engine::bullet_world::of(rt());
    if (!world || glm::length(to - from) < 1e-3f) return to;
    // Scenery only: not the vehicle itself, not traffic, not trigger volumes.
    struct sweep : btCollisionWorld::ClosestConvexResultCallback {
        sweep(const btVector3& a, const btVector3& b) : ClosestConvexResultCallback(a, b) {}
    };
    const btVector3 a(from.x, from.y, from.z), b(to.x, to.y, to.z);
    sweep cb(a, b);
    cb.m_collisionFilterGroup = engine::bullet_world::group_query;
    cb.m_collisionFilterMask = engine::bullet_world::group_static;
    btSphereShape ball(std::max(radius, 0.05f));
    btTransform t0, t1;
    t0.setIdentity();
    t1.setIdentity();
    t0.setOrigin(a);
    t1.setOrigin(b);
    world->dynamics().convexSweepTest(&ball, t0, t1, cb);
    if (!cb.hasHit()) return to;
    // Stops 2% of the path short of the contact: a hit at 0.5 gives 0.48. The floor keeps a hit
    // near the start from placing the camera on the far side of it.
    return from + (to - from) * std::max(0.0f, float(cb.m_closestHitFraction) - 0.02f);
}

void follow_camera::update() {
    if (!target) return;
    const float dt = static_cast<float>(rt().frame_time());
    const float heading = heading_of(*target);
    // On the first frame with a target everything snaps into place; equal headings make the yaw
    // rate zero, so no false lead arises.
    if (fresh_) {
        yaw_ = heading;
        last_heading_ = heading;
        lead_ = 0.0f;
        swing_yaw_ = swing_pitch_ = 0.0f;
    }
    // Look into the turn: ahead of the vehicle by a share of its yaw rate.
    const float yaw_rate = dt > 1e-5f ? wrap(heading - last_heading_) / dt : 0.0f;
    last_heading_ = heading;
    // With turn_lead at 0.5, turning at 30 degrees a second asks for a 15 degree lead; faster
    // turns stop at 20.
    const float want_lead = std::clamp(yaw_rate * turn_lead, -20.0f, 20.0f);
    const float k = fresh_ ? 1.0f : follow(smoothing, dt);
    lead_ += (want_lead - lead_) * (fresh_ ? 1.0f : follow(0.6f, dt));
    // From 170 towards -170 the raw difference is -340, wrapped to 20, so the camera crosses 180
    // instead of circling back.
    yaw_ = wrap(yaw_ + wrap(heading + lead_ - yaw_) * k);
    // Let go, the swing drifts back behind the vehicle.
    if (!held_ && dt > 0.0f) {
        const float back = follow(0.5f, dt);
        swing_yaw_ -= swing_yaw_ * back;
        swing_pitch_ -= swing_pitch_ * back;
    }

    const glm::vec3 look = target->position() + glm::vec3(0, look_height, 0);
    const float yaw = glm::radians(yaw_ + swing_yaw_);
    // At distance 8, height 5 and look_height 2, the camera rises about 20.6 degrees on an arm of
    // about 8.5, before any swing.
    const float rise = std::atan2(height - look_height, distance) + glm::radians(swing_pitch_);
    const float arm = std::sqrt(distance * distance + (height - look_height) * (height - look_height));
    // A unit vector from the look point to the camera; at yaw 0 and no rise it points along -z,
    // behind a vehicle facing +z.
    const glm::vec3 back_dir(-std::sin(yaw) * std::cos(rise), std::sin(rise), -std::cos(yaw) * std::cos(rise));
    const glm::vec3 want = clear_to(look, look + back_dir * arm);
    // Pulled in at once (never through a wall), let out smoothly.
    const float want_reach = glm::length(want - look);
    if (fresh_ || want_reach < reach_)
        reach_ = want_reach;
    else
        reach_ += (want_reach - reach_) * follow(smoothing, dt);
    at_ = look + back_dir * reach_;
    // The position is set first because look_at aims from where the camera stands.
    owner().set_position(at_);
    owner().look_at(look);
    fresh_ = false;
}

void follow_camera::describe(engine::type_builder<follow_camera>& t) {
    t.field("target", &follow_camera::target);
    t.field("distance", &follow_camera::distance);
    t.field("height", &follow_camera::height);
    t.field("look_height", &follow_camera::look_height);
    t.field("smoothing", &follow_camera::smoothing);
    t.field("turn_lead", &follow_camera::turn_lead);
    t.field("radius", &follow_camera::radius);
}

HR_COMPONENT_AS(follow_camera, "follow_camera")

}  // namespace platform
