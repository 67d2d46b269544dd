// The physics world of a run, on Bullet. Colliders and rigid bodies tell it when they
// are enabled, disabled, changed or destroyed; it builds their native objects at the
// start of the next step, moves what code moved, steps, writes the poses of dynamic
// bodies back to their objects and reports trigger and collision events.
//
// Events, after each step:
//   trigger entered / left  once per overlap begin and end, to the object carrying the
//                           trigger and to the object carrying the collider that
//                           touched it; when that collider sits below the object of its
//                           rigid body, the body's object hears it too (with the trigger's
//                           object as the other side), once however many of its colliders
//                           are inside.
//   collision began         once per contact begin, to both colliders' objects and, on
//                           the same rule, to each side's body object.
// Triggers see the colliders of rigid bodies (dynamic or kinematic), not scenery and not
// other triggers. A collider that leaves the world (its object deactivated or destroyed,
// the component disabled) ends its overlaps and contacts without a "left"; when it comes
// back, overlaps it is already inside are entered at the next step.
//
// Poses: bodies, kinematic bodies and trigger volumes follow code that moves their
// objects at the next step. Scenery (colliders without a body) is checked for moves a
// slice at a time until it first moves, so that first move may reach the world up to
// eight steps late; after it, scenery follows at the next step like the rest.
#pragma once

#include <cstddef>
#include <glm/glm.hpp>
#include <memory>

#include "engine/physics_world.h"

class btDiscreteDynamicsWorld;
class btCollisionObject;

namespace engine {

class collider;
class rigid_body;

class bullet_world : public physics_world {
public:
    // Broadphase groups. Ray queries that should hit solid things but not trigger volumes
    // use group_query with mask_query.
    static constexpr int group_dynamic = 1;
    static constexpr int group_static = 2;
    static constexpr int group_kinematic = 4;
    static constexpr int group_trigger = 16;
    static constexpr int group_query = 64;
    static constexpr int mask_query = group_dynamic | group_static | group_kinematic;

    bullet_world();
    ~bullet_world() override;
    bullet_world(const bullet_world&) = delete;
    bullet_world& operator=(const bullet_world&) = delete;

    // The run's world when it is a Bullet one.
    static bullet_world* of(runtime& rt);

    void step(runtime& rt, double dt) override;

    btDiscreteDynamicsWorld& dynamics();
    // How far along the segment from `from` to `to` (0 to 1) it first meets a solid thing
    // of the `mask` groups; 1 when it meets nothing.
    float ray_fraction(glm::vec3 from, glm::vec3 to, int mask = mask_query);
    // The collider that a native object (and a child index of its shape) stands for.
    collider* collider_of(const btCollisionObject* obj, int child_index = -1) const;
    rigid_body* body_of(const collider& c) const;
    std::size_t body_count() const;
    std::size_t static_count() const;
    std::size_t trigger_count() const;

    // Notices from the components.
    void collider_changed(collider& c);
    void collider_gone(collider& c);
    void body_changed(rigid_body& b);
    void body_gone(rigid_body& b);
    void action_changing(rigid_body& b);

private:
    struct impl;
    std::unique_ptr<impl> p_;
};

}  // namespace engine
