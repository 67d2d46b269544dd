// Colliders: fields, and the notices that keep the physics world in step with them.
#include "engine/collider.h"

#include "engine/bullet_world.h"
#include "engine/object.h"
#include "engine/runtime.h"

namespace engine {

// Passes a collider's changes on to the physics world. The world is looked up on enable while
// world_ is still null, and disabling keeps the pointer, so later refreshes and the destructor
// still reach it; without a world the notices do nothing.
collider::~collider() {
    if (world_) world_->collider_gone(*this);
}

void collider::refresh() {
    if (world_) world_->collider_changed(*this);
}

rigid_body* collider::attached_body() const { return world_ ? world_->body_of(*this) : nullptr; }

// The fourth component of 1 makes the matrix's translation apply, as a point needs.
glm::vec3 collider::world_center() const { return glm::vec3(owner().world_matrix() * glm::vec4(center, 1.0f)); }

void collider::on_enable() {
    if (!world_) world_ = bullet_world::of(rt());
    if (world_) world_->collider_changed(*this);
}

void collider::on_disable() {
    if (world_) world_->collider_changed(*this);
}

void collider::describe(type_builder<collider>& t) {
    t.field("kind", &collider::kind);
    t.field("size", &collider::size);
    t.field("center", &collider::center);
    t.field("is_trigger", &collider::is_trigger);
    t.field("vertices", &collider::vertices);
}

HR_COMPONENT_AS(collider, "collider")

}  // namespace engine
