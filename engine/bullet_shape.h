// The Bullet shape of a collider, and the conversions between the engine's transforms and
// Bullet's that the physics world and its shapes share.
#pragma once

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

#include "engine/collider.h"
#include "engine/object.h"

class btCollisionShape;
class btTriangleMesh;

namespace engine {

inline btVector3 to_bt(glm::vec3 v) { return {v.x, v.y, v.z}; }
inline glm::vec3 to_glm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion to_bt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat to_glm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

inline glm::vec3 world_scale(const object& o) {
    glm::mat4 m = o.world_matrix();
    return {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))};
}

inline btTransform pose_of(const object& o) { return btTransform(to_bt(o.rotation()), to_bt(o.position())); }

// Where a collider's shape sits: its object's pose moved by the scaled centre.
inline btTransform collider_pose(const collider& c, glm::vec3 scale) {
    const object& o = c.owner();
    glm::quat r = o.rotation();
    return btTransform(to_bt(r), to_bt(o.position() + r * (c.center * scale)));
}

inline bool same_scale(glm::vec3 a, glm::vec3 b) { return glm::all(glm::lessThan(glm::abs(a - b), glm::vec3(1e-5f))); }

// A shape and the data it may point into. Ground planes are shared between every
// collider of the same size; nothing changes a shape once it is made.
struct bullet_shape {
    std::shared_ptr<btTriangleMesh> mesh;
    std::shared_ptr<std::vector<float>> heights;
    std::shared_ptr<btCollisionShape> shape;

    // The shape of `c` at `scale`, in a frame at the collider's centre. Exact triangle
    // meshes are for scenery only (`exact_mesh`); bodies and triggers get convex shapes.
    static bullet_shape make(const collider& c, glm::vec3 scale, bool exact_mesh);
};

}  // namespace engine
