// Bullet shapes for colliders: boxes, capsules, cylinders, convex hulls of a mesh's
// vertices for bodies and triggers, triangle meshes for scenery, and tiled height fields
// for flat ground.
#include "engine/bullet_shape.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <tuple>

namespace engine {

namespace {

// Flat ground is split into tiles no larger than this: huge triangles make contact
// points far from their vertices imprecise.
constexpr float ground_tile = 25.0f;

std::vector<float> parse_vertices(const std::string& text) {
    std::vector<float> v;
    std::istringstream in(text);
    float f;
    while (in >> f) v.push_back(f);
    v.resize(v.size() / 9 * 9);
    return v;
}

// Ground planes are flat height fields of tiles: a grid needs no search tree, which for a
// triangle mesh of the same tiles took most of a driving scene's first load. Every level
// loads the same few sizes again, so each size is made once per process and shared.
// Static scenery shapes are never changed after they are made.
bullet_shape tiled_ground(float sx, float sz, int nx, int nz) {
    static std::mutex lock;
    static std::map<std::tuple<float, float, int, int>, bullet_shape> cache;
    std::lock_guard<std::mutex> hold(lock);
    auto& h = cache[{sx, sz, nx, nz}];
    if (h.shape) return h;
    h.heights = std::make_shared<std::vector<float>>(std::size_t(nx + 1) * std::size_t(nz + 1), 0.0f);
    auto field = std::make_shared<btHeightfieldTerrainShape>(nx + 1, nz + 1, h.heights->data(), 1.0f, 0.0f, 0.0f, 1,
                                                             PHY_FLOAT, false);
    // One grid step per tile; a flat field is centred on its own origin, as the plane is.
    field->setLocalScaling(btVector3(sx / float(nx), 1.0f, sz / float(nz)));
    h.shape = std::move(field);
    return h;
}

}  // namespace

bullet_shape bullet_shape::make(const collider& c, glm::vec3 scale, bool exact_mesh) {
    bullet_shape h;
    const glm::vec3 s = glm::abs(c.size * scale);
    const float radius = 0.5f * s.x;
    if (c.kind == "capsule") {
        h.shape = std::make_unique<btCapsuleShape>(radius, std::max(0.0f, s.y - 2.0f * radius));
    } else if (c.kind == "cylinder") {
        h.shape = std::make_unique<btCylinderShape>(btVector3(radius, 0.5f * s.y, radius));
    } else if (c.kind == "mesh") {
        std::vector<float> v = parse_vertices(c.vertices);
        if (v.empty()) {
            if (!exact_mesh) {
                h.shape = std::make_unique<btBoxShape>(btVector3(0.5f * s.x, 0.01f, 0.5f * s.z));
                return h;
            }
            // A flat plane through the centre, as a grid of tiles (in the shape's frame,
            // which sits at the collider's centre).
            const int nx = std::clamp(static_cast<int>(std::ceil(s.x / ground_tile)), 1, 128);
            const int nz = std::clamp(static_cast<int>(std::ceil(s.z / ground_tile)), 1, 128);
            return tiled_ground(s.x, s.z, nx, nz);
        }
        // Vertices are in the object's frame; the shape's frame sits at the centre.
        auto at = [&](std::size_t i) { return to_bt((glm::vec3(v[i], v[i + 1], v[i + 2]) - c.center) * scale); };
        if (exact_mesh) {
            h.mesh = std::make_shared<btTriangleMesh>();
            for (std::size_t i = 0; i < v.size(); i += 9) h.mesh->addTriangle(at(i), at(i + 3), at(i + 6));
            h.shape = std::make_shared<btBvhTriangleMeshShape>(h.mesh.get(), true);
        } else {
            auto hull = std::make_unique<btConvexHullShape>();
            for (std::size_t i = 0; i < v.size(); i += 3) hull->addPoint(at(i), false);
            hull->recalcLocalAabb();
            h.shape = std::move(hull);
        }
    } else {  // "box", and anything a scene got wrong
        h.shape = std::make_unique<btBoxShape>(to_bt(0.5f * s));
    }
    return h;
}

}  // namespace engine
