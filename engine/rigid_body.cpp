// Rigid bodies: fields, velocity access and the notices to the physics world.
#include "engine/rigid_body.h"

#include <btBulletDynamicsCommon.h>

#include "engine/bullet_world.h"
#include "engine/runtime.h"

namespace engine {

// Velocities live in the native body and are passed through, while enabling, disabling and
// destruction are reported to the physics world. The world is looked up on enable until one is
// found, then kept. The native pointer is only read here.
rigid_body::~rigid_body() {
    if (world_) world_->body_gone(*this);
}

glm::vec3 rigid_body::velocity() const {
    if (!native_ || kinematic) return glm::vec3(0.0f);
    const btVector3& v = native_->getLinearVelocity();
    return {v.x(), v.y(), v.z()};
}

glm::vec3 rigid_body::angular_velocity() const {
    if (!native_ || kinematic) return glm::vec3(0.0f);
    const btVector3& v = native_->getAngularVelocity();
    return {v.x(), v.y(), v.z()};
}

void rigid_body::set_velocity(glm::vec3 v) {
    // A velocity set before the native body exists is dropped, not remembered for later.
    if (!native_ || kinematic) return;
    native_->setLinearVelocity(btVector3(v.x, v.y, v.z));
    // Bullet does not move a sleeping body, so the new velocity would have no effect without
    // waking it.
    native_->activate(true);
}

void rigid_body::set_action(btActionInterface* a) {
    if (a == action_) return;
    // Told before the pointer changes, so the world can still reach the old action through
    // action().
    if (world_) world_->action_changing(*this);
    action_ = a;
}

void rigid_body::on_enable() {
    if (!world_) world_ = bullet_world::of(rt());
    if (world_) world_->body_changed(*this);
}

void rigid_body::on_disable() {
    if (world_) world_->body_changed(*this);
}

void rigid_body::describe(type_builder<rigid_body>& t) {
    t.field("mass", &rigid_body::mass);
    t.field("kinematic", &rigid_body::kinematic);
    t.field("friction", &rigid_body::friction);
    t.field("linear_damping", &rigid_body::linear_damping);
    t.field("angular_damping", &rigid_body::angular_damping);
}

HR_COMPONENT_AS(rigid_body, "rigid_body")

}  // namespace engine
