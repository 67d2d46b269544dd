// A collision shape on a scene object. Without a rigid body on the object or an ancestor
// it is static scenery; under a rigid body it is part of that body's shape; as a trigger
// it is a volume that reports what enters and leaves it and pushes nothing.
//
// Sizes are in the object's local frame and scale with it:
//   box       size = edge lengths
//   capsule   size.x = diameter, size.y = full height, along local y
//   cylinder  size.x = diameter, size.y = height, along local y
//   mesh      vertices = "x y z  x y z  x y z ..." (three per triangle, local frame);
//             empty = a flat ground plane of size.x by size.z through `center`.
//             As scenery it is an exact triangle mesh; on a body or as a trigger it is
//             the convex hull of its vertices (a plane becomes a thin slab).
#pragma once

#include <glm/glm.hpp>
#include <string>

#include "engine/component.h"
#include "engine/type_registry.h"

namespace engine {

class bullet_world;
class rigid_body;

class collider : public component {
public:
    std::string kind = "box";
    glm::vec3 size{1.0f};
    glm::vec3 center{0.0f};
    bool is_trigger = false;
    std::string vertices;

    ~collider() override;

    // Call after changing a field of a collider that is already in the world.
    void refresh();
    // The body this collider is part of, once the physics world has taken it in.
    rigid_body* attached_body() const;
    // World position of the shape's centre.
    glm::vec3 world_center() const;

    static void describe(type_builder<collider>& t);

protected:
    void on_enable() override;
    void on_disable() override;

private:
    friend class bullet_world;
    bullet_world* world_ = nullptr;
};

}  // namespace engine
