// Scene objects: hierarchy, active flags and transforms.
#include "engine/object.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/component.h"
#include "engine/runtime.h"

namespace engine {

// Local transform values are the only ones stored; world values are worked out on each call by
// recursing through the parents, so moving a parent needs no notice to its children. World setters
// convert into the parent's frame and end in the local setters, which bump the revision. The
// active state works the other way: it is cached per object and pushed down the tree whenever a
// flag or a parent changes.
object::object(std::string name, runtime& rt) : name_(std::move(name)), rt_(&rt) {}

object::~object() = default;

void object::set_active(bool on) {
    if (active_self_ == on) return;
    active_self_ = on;
    refresh_hierarchy_flags();
    // Must follow the refresh, since reconciling reads the cached flags of the whole subtree to
    // choose between enabling and disabling.
    if (live_ && !destroyed_) rt_->reconcile_subtree(*this);
}

void object::refresh_hierarchy_flags() {
    active_in_hierarchy_ = active_self_ && (!parent_ || parent_->active_in_hierarchy_);
    for (auto& c : children_) c->refresh_hierarchy_flags();
}

// Direct children only, first match. Skipping destroyed ones lets a same-named replacement be
// found while the old child awaits teardown.
object* object::find_child(std::string_view child_name) const {
    for (auto& c : children_)
        if (!c->destroyed_ && c->name_ == child_name) return c.get();
    return nullptr;
}

std::string object::path() const { return (parent_ ? parent_->path() : std::string()) + "/" + name_; }

bool object::survives_loads() const {
    const object* r = this;
    while (r->parent_) r = r->parent_;
    return r->survives_;
}

object& object::add_child(std::unique_ptr<object> child) {
    child->parent_ = this;
    object& ref = *child;
    children_.push_back(std::move(child));
    // Flags only: the child does not go live here, which is left to the caller, as in
    // runtime::create_object.
    ref.refresh_hierarchy_flags();
    return ref;
}

component& object::add_component(std::unique_ptr<component> c) {
    component& ref = *c;
    components_.push_back(std::move(c));
    // Comes after the push because attaching to a live object may run awake and on_enable at once,
    // and those can already look the component up.
    rt_->attach(*this, ref);
    return ref;
}

// ---- transform --------------------------------------------------------------------------

void object::bump_revision() { ++revision_; }

// With 2 changes here and 3 on the parent this gives 5; moving the parent makes it 6.
std::uint64_t object::transform_revision() const { return revision_ + (parent_ ? parent_->transform_revision() : 0); }

void object::set_local_position(glm::vec3 p) {
    local_position_ = p;
    bump_revision();
}
void object::set_local_rotation(glm::quat q) {
    local_rotation_ = glm::normalize(q);
    bump_revision();
}
void object::set_local_scale(glm::vec3 s) {
    local_scale_ = s;
    bump_revision();
}

glm::mat4 object::world_matrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), local_position_) * glm::toMat4(local_rotation_) *
                  glm::scale(glm::mat4(1.0f), local_scale_);
    return parent_ ? parent_->world_matrix() * m : m;
}

glm::vec3 object::position() const {
    if (!parent_) return local_position_;
    return glm::vec3(parent_->world_matrix() * glm::vec4(local_position_, 1.0f));
}

glm::quat object::rotation() const { return parent_ ? parent_->rotation() * local_rotation_ : local_rotation_; }

void object::set_position(glm::vec3 world) {
    if (!parent_)
        set_local_position(world);
    else
        set_local_position(glm::vec3(glm::inverse(parent_->world_matrix()) * glm::vec4(world, 1.0f)));
}

void object::set_rotation(glm::quat world) {
    if (!parent_)
        set_local_rotation(world);
    else
        set_local_rotation(glm::inverse(parent_->rotation()) * world);
}

void object::rotate_self(glm::vec3 local_axis, float degrees) {
    // Multiplying on the right turns about the object's own axis; on the left it would be the
    // parent's.
    set_local_rotation(local_rotation_ * glm::angleAxis(glm::radians(degrees), glm::normalize(local_axis)));
}

void object::rotate_around(glm::vec3 point, glm::vec3 axis, float degrees) {
    glm::quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    // A quarter turn about +y through (1,0,0) takes (2,0,0) to (1,0,-1).
    set_position(point + q * (position() - point));
    set_rotation(q * rotation());
}

void object::look_at(glm::vec3 world_point, glm::vec3 up) {
    glm::vec3 dir = world_point - position();
    // Too close to give a direction, so the orientation stays.
    if (glm::length(dir) < 1e-6f) return;
    // Objects face their local +z.
    set_rotation(glm::quatLookAtLH(glm::normalize(dir), up));
}

}  // namespace engine
