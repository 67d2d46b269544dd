// A rigid body. Its shape is made of the colliders on its object and on its children;
// its centre of mass is the object's origin. Kinematic bodies are moved only by code and
// are frozen where they are: no velocity, no forces, still colliding and still
// triggering. Making a moving body kinematic stops it dead; clearing the flag lets it
// fall and be pushed again from rest.
//
// Code that sets the object's position or rotation teleports the body there before the
// next physics step; the body keeps its velocity through a teleport, as a plain
// position change would.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/type_registry.h"

class btRigidBody;
class btActionInterface;

namespace engine {

class bullet_world;

class rigid_body : public component {
public:
    float mass = 1.0f;
    bool kinematic = false;
    float friction = 0.5f;
    float linear_damping = 0.0f;
    float angular_damping = 0.05f;

    ~rigid_body() override;

    bool is_kinematic() const { return kinematic; }
    // Takes effect at the next physics step.
    void set_kinematic(bool on) { kinematic = on; }

    // World-space velocities; zero while kinematic or not yet in the world.
    glm::vec3 velocity() const;
    glm::vec3 angular_velocity() const;
    void set_velocity(glm::vec3 v);

    // The native body, once the physics world has built it (from the first physics step
    // after the body is enabled). A new native body is built after the body is disabled
    // and enabled again; native_generation() tells them apart.
    btRigidBody* native() const { return native_; }
    std::uint64_t native_generation() const { return generation_; }
    bullet_world* world() const { return world_; }

    // A per-step action (a vehicle) run by the physics world while this body is in the
    // world and not kinematic. Setting another one (or nullptr) takes the old one out of
    // the world at once, so its owner may delete it right after.
    void set_action(btActionInterface* a);
    btActionInterface* action() const { return action_; }

    static void describe(type_builder<rigid_body>& t);

protected:
    void on_enable() override;
    void on_disable() override;

private:
    friend class bullet_world;
    bullet_world* world_ = nullptr;
    btRigidBody* native_ = nullptr;
    std::uint64_t generation_ = 0;
    btActionInterface* action_ = nullptr;
};

}  // namespace engine
