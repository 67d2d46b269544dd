// The Bullet physics world: native objects for colliders and bodies, the two-way flow of
// poses between objects and bodies, and the trigger and collision events of each step.
//
// Native objects are built lazily, at the start of the step after a component changed,
// because a body's shape depends on colliders below it that may be enabled after it.
// Overlaps and contacts are read from the dispatcher's contact manifolds in one pass;
// a compound body's manifold points carry the index of the child shape that touched,
// which names the child collider.
#include "engine/bullet_world.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <sstream>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/collider.h"
#include "engine/object.h"
#include "engine/rigid_body.h"
#include "engine/runtime.h"

namespace engine {

namespace {

constexpr int mask_dynamic = bullet_world::group_dynamic | bullet_world::group_static | bullet_world::group_kinematic |
                             bullet_world::group_trigger | bullet_world::group_query;
constexpr int mask_static = bullet_world::group_dynamic | bullet_world::group_query;
constexpr int mask_kinematic = bullet_world::group_dynamic | bullet_world::group_trigger | bullet_world::group_query;
constexpr int mask_trigger = bullet_world::group_dynamic | bullet_world::group_kinematic;

// A contact closer than this begins a collision; once begun it lasts while the manifold
// keeps any point (Bullet drops points beyond its breaking threshold), so a body resting
// on the edge of touching does not report a new collision every step.
constexpr float touch_distance = 0.01f;
// Flat ground is split into tiles no larger than this: huge triangles make contact
// points far from their vertices imprecise.
constexpr float ground_tile = 25.0f;

btVector3 to_bt(glm::vec3 v) { return {v.x, v.y, v.z}; }
glm::vec3 to_glm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion to_bt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
glm::quat to_glm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

glm::vec3 world_scale(const object& o) {
    glm::mat4 m = o.world_matrix();
    return {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))};
}

btTransform pose_of(const object& o) { return btTransform(to_bt(o.rotation()), to_bt(o.position())); }

btTransform collider_pose(const collider& c, glm::vec3 scale) {
    const object& o = c.owner();
    glm::quat r = o.rotation();
    return btTransform(to_bt(r), to_bt(o.position() + r * (c.center * scale)));
}

bool same_scale(glm::vec3 a, glm::vec3 b) { return glm::all(glm::lessThan(glm::abs(a - b), glm::vec3(1e-5f))); }

std::vector<float> parse_vertices(const std::string& text) {
    std::vector<float> v;
    std::istringstream in(text);
    float f;
    while (in >> f) v.push_back(f);
    v.resize(v.size() / 9 * 9);
    return v;
}

// A shape and the data it may point into. Ground planes are shared (see below).
struct shape_holder {
    std::shared_ptr<btTriangleMesh> mesh;
    std::shared_ptr<std::vector<float>> heights;
    std::shared_ptr<btCollisionShape> shape;
};

// Ground planes are flat height fields of tiles: a grid needs no search tree, which for a
// triangle mesh of the same tiles took most of a driving scene's first load. Every level
// loads the same few sizes again, so each size is made once per process and shared.
// Static scenery shapes are never changed after they are made.
shape_holder tiled_ground(float sx, float sz, int nx, int nz) {
    static std::mutex lock;
    static std::map<std::tuple<float, float, int, int>, shape_holder> cache;
    std::lock_guard<std::mutex> hold(lock);
    auto& h = cache[{sx, sz, nx, nz}];
    if (h.shape) return h;
    h.heights = std::make_shared<std::vector<float>>(std::size_t(nx + 1) * std::size_t(nz + 1), 0.0f);
    auto field = std::make_shared<btHeightfieldTerrainShape>(nx + 1, nz + 1, h.heights->data(), 1.0f, 0.0f, 0.0f, 1, PHY_FLOAT, false);
    // One grid step per tile; a flat field is centred on its own origin, as the plane is.
    field->setLocalScaling(btVector3(sx / float(nx), 1.0f, sz / float(nz)));
    h.shape = std::move(field);
    return h;
}

// Exact triangle meshes are for scenery only; bodies and triggers get convex shapes.
shape_holder make_shape(const collider& c, glm::vec3 scale, bool exact_mesh) {
    shape_holder h;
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

enum class rec_kind { solo, body };

struct rec_base {
    explicit rec_base(rec_kind k) : kind(k) {}
    rec_kind kind;
};

// A collider with a native object of its own: scenery or a trigger volume.
struct solo_rec : rec_base {
    solo_rec() : rec_base(rec_kind::solo) {}
    collider* c = nullptr;
    object* o = nullptr;
    bool trigger = false;
    shape_holder shape;
    std::unique_ptr<btCollisionObject> obj;
    glm::vec3 scale{1.0f};
    bool still = false;     // in the list of scenery that has never moved
    std::size_t index = 0;  // in that list or the other
};

struct part {
    collider* c = nullptr;
    bool own_object = false;  // on the body's object itself: never moves against it
    shape_holder shape;
    std::uint64_t rel_rev = 0;  // transform revision of the collider's object relative to the body's
};

struct body_rec : rec_base {
    body_rec() : rec_base(rec_kind::body) {}
    rigid_body* rb = nullptr;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;  // also the empty shape of a body without colliders
    std::vector<part> parts;
    bool single = false;  // parts[0]'s shape is the body's shape
    bool shape_dirty = true;
    bool in_world = false;
    bool kin = false;
    float mass = 0.0f;
    std::uint64_t rev = 0;
    btActionInterface* action_in_world = nullptr;
    std::size_t index = 0;  // in the body list
};

struct trigger_fact {
    collider* trig;
    collider* other;
    object* trig_obj;
    object* other_obj;
    object* body_obj;  // the other collider's body object when it is not other_obj
};

struct contact_fact {
    collider* a;
    collider* b;
    object* a_obj;
    object* b_obj;
    object* a_body;
    object* b_body;
};

using collider_pair = std::pair<collider*, collider*>;
using object_pair = std::pair<object*, object*>;  // receiver, other

// A few dozen pairs at most change hands in a step: sorted vectors beat hashing here.
template <class P>
struct pair_less {
    bool operator()(const P& a, const P& b) const {
        std::less<const void*> lt;
        if (a.first != b.first) return lt(a.first, b.first);
        return lt(a.second, b.second);
    }
};

template <class P>
class pair_set {
public:
    void assign_sorted(std::vector<P>& v) {
        items_.swap(v);
        std::sort(items_.begin(), items_.end(), pair_less<P>());
    }
    bool contains(const P& p) const { return std::binary_search(items_.begin(), items_.end(), p, pair_less<P>()); }
    void clear() { items_.clear(); }

private:
    std::vector<P> items_;
};

collider_pair contact_key(collider* a, collider* b) {
    return std::less<const void*>()(a, b) ? collider_pair{a, b} : collider_pair{b, a};
}

bool present(const collider* c) { return c->active_and_enabled() && !c->destroyed(); }

}  // namespace

struct bullet_world::impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btGhostPairCallback ghost_pairs;

    bullet_world* self = nullptr;
    bool scanned = false;
    std::uint64_t generations = 0;

    std::unordered_set<collider*> known_colliders;
    std::unordered_set<rigid_body*> known_bodies;

    std::unordered_map<const collider*, std::unique_ptr<solo_rec>> solos;
    // Colliders of their own are polled for moves, from dense lists so that a record is
    // touched only on a move. Trigger volumes, and scenery once it has moved, are polled
    // every step. Scenery that has never moved (nearly all of it) is polled a slice at a
    // time, all of it every `still_rounds` steps: its first move reaches the world up to
    // that many steps late, and every move after it at the next step.
    struct solo_poll {
        object* o;
        std::uint64_t rev;
        solo_rec* rec;
    };
    static constexpr std::size_t still_rounds = 8;
    std::vector<solo_poll> moving_polls;
    std::vector<solo_poll> still_polls;
    std::size_t still_cursor = 0;
    std::size_t trigger_count = 0;
    std::unordered_map<const rigid_body*, std::unique_ptr<body_rec>> bodies;
    std::vector<body_rec*> body_list;
    std::unordered_map<const collider*, body_rec*> part_of;

    std::vector<collider*> dirty_colliders;
    std::unordered_set<const collider*> dirty_collider_set;
    std::vector<rigid_body*> dirty_bodies;
    std::unordered_set<const rigid_body*> dirty_body_set;

    std::vector<trigger_fact> trig_facts, new_trig_facts;
    std::vector<contact_fact> contact_facts, new_contact_facts;
    pair_set<collider_pair> prev_trig_keys, prev_contact_keys;
    pair_set<object_pair> old_pairs, new_pairs;
    std::vector<collider_pair> scratch_keys;
    std::vector<object_pair> scratch_pairs, emitted;

    struct event {
        enum { left, entered, hit } what;
        object* receiver;
        object* other;
    };
    std::vector<event> events;

    impl() {
        world.setGravity(btVector3(0, -9.81f, 0));
        broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghost_pairs);
        // Static scenery sleeps and is updated only when code moves it.
        world.setForceUpdateAllAabbs(false);
    }

    ~impl() {
        for (auto* b : body_list) {
            if (b->action_in_world) world.removeAction(b->action_in_world);
            if (b->in_world) world.removeRigidBody(b->body.get());
        }
        for (auto& s : moving_polls) world.removeCollisionObject(s.rec->obj.get());
        for (auto& s : still_polls) world.removeCollisionObject(s.rec->obj.get());
    }

    // ---- notices ---------------------------------------------------------------------

    void mark(collider& c) {
        if (dirty_collider_set.insert(&c).second) dirty_colliders.push_back(&c);
    }
    void mark(rigid_body& b) {
        if (dirty_body_set.insert(&b).second) dirty_bodies.push_back(&b);
    }
    void mark_subtree(object& o) {
        for (auto& comp : o.components())
            if (auto* c = dynamic_cast<collider*>(comp.get()); c && c->world_) mark(*c);
        for (auto& ch : o.children()) mark_subtree(*ch);
    }

    // Forget every overlap and contact of a collider without reporting an end.
    void purge(const collider* c) {
        auto t = std::remove_if(trig_facts.begin(), trig_facts.end(),
                                [&](const trigger_fact& f) { return f.trig == c || f.other == c; });
        trig_facts.erase(t, trig_facts.end());
        auto k = std::remove_if(contact_facts.begin(), contact_facts.end(),
                                [&](const contact_fact& f) { return f.a == c || f.b == c; });
        contact_facts.erase(k, contact_facts.end());
        scratch_keys.clear();
        for (auto& f : trig_facts) scratch_keys.push_back({f.trig, f.other});
        prev_trig_keys.assign_sorted(scratch_keys);
        scratch_keys.clear();
        for (auto& f : contact_facts) scratch_keys.push_back(contact_key(f.a, f.b));
        prev_contact_keys.assign_sorted(scratch_keys);
    }

    // ---- records ---------------------------------------------------------------------

    body_rec& body_for(rigid_body& rb) {
        auto it = bodies.find(&rb);
        if (it != bodies.end()) return *it->second;
        auto rec = std::make_unique<body_rec>();
        rec->rb = &rb;
        rec->compound = std::make_unique<btCompoundShape>();
        btRigidBody::btRigidBodyConstructionInfo info(rb.mass, nullptr, rec->compound.get());
        rec->body = std::make_unique<btRigidBody>(info);
        rec->body->setUserPointer(static_cast<rec_base*>(rec.get()));
        rec->index = body_list.size();
        rb.world_ = self;
        known_bodies.insert(&rb);
        rb.native_ = rec->body.get();
        rb.generation_ = ++generations;
        body_list.push_back(rec.get());
        return *(bodies[&rb] = std::move(rec));
    }

    void remove_body_from_world(body_rec& b) {
        if (b.action_in_world) {
            world.removeAction(b.action_in_world);
            b.action_in_world = nullptr;
        }
        if (b.in_world) world.removeRigidBody(b.body.get());
        b.in_world = false;
    }

    void add_body_to_world(body_rec& b) {
        btRigidBody& n = *b.body;
        rigid_body& rb = *b.rb;
        b.kin = rb.kinematic;
        b.mass = rb.mass;
        int flags =
            n.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
        if (b.kin) {
            n.setMassProps(0, btVector3(0, 0, 0));
            n.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            n.setLinearVelocity(btVector3(0, 0, 0));
            n.setAngularVelocity(btVector3(0, 0, 0));
            n.setInterpolationWorldTransform(n.getWorldTransform());
            world.addRigidBody(&n, bullet_world::group_kinematic, mask_kinematic);
            n.setActivationState(DISABLE_DEACTIVATION);
        } else {
            const float m = std::max(rb.mass, 1e-3f);
            btVector3 inertia(0, 0, 0);
            if (b.parts.empty())
                inertia = btVector3(m, m, m) * 0.4f;
            else
                n.getCollisionShape()->calculateLocalInertia(m, inertia);
            n.setMassProps(m, inertia);
            n.setCollisionFlags(flags);
            n.updateInertiaTensor();
            n.setDamping(rb.linear_damping, rb.angular_damping);
            world.addRigidBody(&n, bullet_world::group_dynamic, mask_dynamic);
            n.forceActivationState(rb.action() ? DISABLE_DEACTIVATION : ACTIVE_TAG);
            n.activate(true);
            if (rb.action()) {
                world.addAction(rb.action());
                b.action_in_world = rb.action();
            }
        }
        n.setFriction(rb.friction);
        b.in_world = true;
    }

    void rebuild_body_shape(body_rec& b) {
        remove_body_from_world(b);
        object& bo = b.rb->owner();
        const btTransform body_pose = pose_of(bo);
        b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.parts.size()));
        const std::uint64_t body_rev = bo.transform_revision();
        for (auto& p : b.parts) {
            const glm::vec3 scale = world_scale(p.c->owner());
            p.own_object = &p.c->owner() == &bo;
            p.shape = make_shape(*p.c, scale, false);
            p.rel_rev = p.c->owner().transform_revision() - body_rev;
        }
        b.single = b.parts.size() == 1 && &b.parts[0].c->owner() == &bo && b.parts[0].c->center == glm::vec3(0.0f);
        if (b.single) {
            b.body->setCollisionShape(b.parts[0].shape.shape.get());
        } else {
            for (auto& p : b.parts)
                b.compound->addChildShape(body_pose.inverse() * collider_pose(*p.c, world_scale(p.c->owner())),
                                          p.shape.shape.get());
            b.body->setCollisionShape(b.compound.get());
        }
        b.body->setWorldTransform(body_pose);
        b.body->setInterpolationWorldTransform(body_pose);
        b.rev = body_rev;
        b.shape_dirty = false;
        add_body_to_world(b);
    }

    void drop_body(const rigid_body& rb) {
        auto it = bodies.find(&rb);
        if (it == bodies.end()) return;
        body_rec& b = *it->second;
        remove_body_from_world(b);
        for (auto& p : b.parts) {
            part_of.erase(p.c);
            purge(p.c);
            mark(*p.c);  // it becomes scenery, or leaves with its object
        }
        body_list[b.index] = body_list.back();
        body_list[b.index]->index = b.index;
        body_list.pop_back();
        b.rb->native_ = nullptr;
        bodies.erase(it);
    }

    void add_solo(collider& c, bool trigger) {
        auto rec = std::make_unique<solo_rec>();
        rec->c = &c;
        rec->o = &c.owner();
        rec->trigger = trigger;
        rec->scale = world_scale(c.owner());
        rec->shape = make_shape(c, rec->scale, !trigger);
        if (trigger) {
            auto ghost = std::make_unique<btPairCachingGhostObject>();
            ghost->setCollisionFlags(ghost->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            rec->obj = std::move(ghost);
        } else {
            btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, rec->shape.shape.get());
            info.m_friction = 0.8f;
            rec->obj = std::make_unique<btRigidBody>(info);
        }
        rec->obj->setCollisionShape(rec->shape.shape.get());
        rec->obj->setWorldTransform(collider_pose(c, rec->scale));
        rec->obj->setUserPointer(static_cast<rec_base*>(rec.get()));
        if (trigger) {
            world.addCollisionObject(rec->obj.get(), bullet_world::group_trigger, mask_trigger);
            ++trigger_count;
        } else {
            world.addRigidBody(static_cast<btRigidBody*>(rec->obj.get()), bullet_world::group_static, mask_static);
        }
        world.updateSingleAabb(rec->obj.get());
        rec->still = !trigger;
        auto& list = rec->still ? still_polls : moving_polls;
        rec->index = list.size();
        list.push_back({&c.owner(), c.owner().transform_revision(), rec.get()});
        solos[&c] = std::move(rec);
    }

    static void remove_poll(std::vector<solo_poll>& list, std::size_t i) {
        list[i] = list.back();
        list[i].rec->index = i;
        list.pop_back();
    }

    void drop_solo(const collider& c) {
        auto it = solos.find(&c);
        if (it == solos.end()) return;
        solo_rec& s = *it->second;
        world.removeCollisionObject(s.obj.get());
        if (s.trigger) --trigger_count;
        remove_poll(s.still ? still_polls : moving_polls, s.index);
        solos.erase(it);
    }

    void unplace(collider& c) {
        if (auto it = part_of.find(&c); it != part_of.end()) {
            body_rec& b = *it->second;
            // The body must not point at the part's shape once it is freed.
            remove_body_from_world(b);
            b.compound = std::make_unique<btCompoundShape>();
            b.body->setCollisionShape(b.compound.get());
            b.single = false;
            b.parts.erase(std::remove_if(b.parts.begin(), b.parts.end(), [&](const part& p) { return p.c == &c; }),
                          b.parts.end());
            b.shape_dirty = true;
            part_of.erase(it);
        }
        drop_solo(c);
    }

    body_rec* owning_body(collider& c) {
        for (object* o = &c.owner(); o; o = o->parent())
            if (auto* rb = o->get_component<rigid_body>(); rb && rb->active_and_enabled() && !rb->destroyed())
                return &body_for(*rb);
        return nullptr;
    }

    void place(collider& c) {
        const bool want = present(&c);
        body_rec* body = want && !c.is_trigger ? owning_body(c) : nullptr;
        auto solo = solos.find(&c);
        auto part_it = part_of.find(&c);
        const bool is_solo = solo != solos.end();
        const bool is_part = part_it != part_of.end();

        if (want && body && is_part && part_it->second == body) {
            body->shape_dirty = true;  // a refresh: same place, new shape
            return;
        }
        if (want && !body && is_solo && solo->second->trigger == c.is_trigger) {
            drop_solo(c);
            add_solo(c, c.is_trigger);
            return;
        }
        if (is_solo || is_part) {
            unplace(c);
            purge(&c);
        }
        if (!want) return;
        if (body) {
            part p;
            p.c = &c;
            body->parts.push_back(std::move(p));
            body->shape_dirty = true;
            part_of[&c] = body;
        } else {
            add_solo(c, c.is_trigger);
        }
    }

    void scan(runtime& rt) {
        scanned = true;
        for (component* comp : rt.live_components()) {
            if (!comp->active_and_enabled() || comp->destroyed()) continue;
            if (auto* c = dynamic_cast<collider*>(comp); c && !c->world_) {
                c->world_ = self;
                known_colliders.insert(c);
                mark(*c);
            } else if (auto* b = dynamic_cast<rigid_body*>(comp); b && !b->world_) {
                b->world_ = self;
                known_bodies.insert(b);
                mark(*b);
            }
        }
    }

    void apply_changes() {
        while (!dirty_bodies.empty() || !dirty_colliders.empty()) {
            auto bodies_now = std::move(dirty_bodies);
            dirty_bodies.clear();
            dirty_body_set.clear();
            for (rigid_body* rb : bodies_now) {
                if (!rb) continue;
                if (present_body(rb))
                    body_for(*rb);
                else
                    drop_body(*rb);
                mark_subtree(rb->owner());
            }
            auto colliders_now = std::move(dirty_colliders);
            dirty_colliders.clear();
            dirty_collider_set.clear();
            for (collider* c : colliders_now)
                if (c) place(*c);
        }
        for (auto* b : body_list)
            if (b->shape_dirty) rebuild_body_shape(*b);
    }

    static bool present_body(const rigid_body* rb) { return rb->active_and_enabled() && !rb->destroyed(); }

    // ---- poses -------------------------------------------------------------------------

    void pull_poses() {
        for (auto* b : body_list) {
            rigid_body& rb = *b->rb;
            if (rb.kinematic != b->kin || rb.mass != b->mass) {
                remove_body_from_world(*b);
                add_body_to_world(*b);
            } else if (!b->kin && rb.action() != b->action_in_world) {
                if (b->action_in_world) world.removeAction(b->action_in_world);
                b->action_in_world = rb.action();
                if (rb.action()) {
                    world.addAction(rb.action());
                    b->body->forceActivationState(DISABLE_DEACTIVATION);
                }
            }
            object& o = rb.owner();
            const std::uint64_t rev = o.transform_revision();
            if (rev != b->rev) {
                const btTransform t = pose_of(o);
                b->body->setWorldTransform(t);
                if (!b->kin) {
                    b->body->setInterpolationWorldTransform(t);
                    b->body->activate(true);
                }
                b->rev = rev;
            }
            if (!b->single && !b->parts.empty()) {
                bool moved = false;
                for (std::size_t i = 0; i < b->parts.size(); ++i) {
                    part& p = b->parts[i];
                    if (p.own_object) continue;
                    const std::uint64_t rel = p.c->owner().transform_revision() - rev;
                    if (rel == p.rel_rev) continue;
                    p.rel_rev = rel;
                    b->compound->updateChildTransform(
                        static_cast<int>(i), pose_of(o).inverse() * collider_pose(*p.c, world_scale(p.c->owner())),
                        false);
                    moved = true;
                }
                if (moved) {
                    b->compound->recalculateLocalAabb();
                    world.updateSingleAabb(b->body.get());
                }
            }
        }
        for (auto& poll : moving_polls) {
            const std::uint64_t rev = poll.o->transform_revision();
            if (rev == poll.rev) continue;
            poll.rev = rev;
            follow(*poll.rec);
        }
        const std::size_t slice = (still_polls.size() + still_rounds - 1) / still_rounds;
        for (std::size_t k = 0; k < slice && !still_polls.empty(); ++k) {
            if (still_cursor >= still_polls.size()) still_cursor = 0;
            solo_poll poll = still_polls[still_cursor];
            const std::uint64_t rev = poll.o->transform_revision();
            if (rev == poll.rev) {
                ++still_cursor;
                continue;
            }
            poll.rev = rev;
            remove_poll(still_polls, still_cursor);
            poll.rec->still = false;
            poll.rec->index = moving_polls.size();
            moving_polls.push_back(poll);
            follow(*poll.rec);
        }
    }

    // Puts a collider of its own where its object now is.
    void follow(solo_rec& rec) {
        solo_rec* s = &rec;
        object& o = *s->o;
        const glm::vec3 scale = world_scale(o);
        if (!same_scale(scale, s->scale)) {
            // A new shape goes in through a fresh broadphase entry, so that no pair
            // keeps an algorithm made for the old one.
            world.removeCollisionObject(s->obj.get());
            s->scale = scale;
            s->shape = make_shape(*s->c, scale, !s->trigger);
            s->obj->setCollisionShape(s->shape.shape.get());
            s->obj->setWorldTransform(collider_pose(*s->c, scale));
            if (s->trigger)
                world.addCollisionObject(s->obj.get(), bullet_world::group_trigger, mask_trigger);
            else
                world.addRigidBody(static_cast<btRigidBody*>(s->obj.get()), bullet_world::group_static, mask_static);
        }
        s->obj->setWorldTransform(collider_pose(*s->c, scale));
        world.updateSingleAabb(s->obj.get());
    }

    void push_poses() {
        for (auto* b : body_list) {
            if (!b->in_world || b->kin || !b->body->isActive()) continue;
            const btTransform& t = b->body->getWorldTransform();
            object& o = b->rb->owner();
            o.set_position(to_glm(t.getOrigin()));
            o.set_rotation(to_glm(t.getRotation()));
            b->rev = o.transform_revision();
        }
    }

    // ---- events ------------------------------------------------------------------------

    collider* resolve(const rec_base* r, int index) const {
        if (r->kind == rec_kind::solo) return static_cast<const solo_rec*>(r)->c;
        auto* b = static_cast<const body_rec*>(r);
        if (b->parts.empty()) return nullptr;
        if (b->single) return b->parts[0].c;
        if (index < 0 || index >= static_cast<int>(b->parts.size())) return nullptr;
        return b->parts[index].c;
    }

    object* body_object_of(const rec_base* r, const collider* c) const {
        if (r->kind != rec_kind::body) return nullptr;
        object* bo = &static_cast<const body_rec*>(r)->rb->owner();
        return bo == &c->owner() ? nullptr : bo;
    }

    void read_manifolds() {
        new_trig_facts.clear();
        new_contact_facts.clear();
        const int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const int points = m->getNumContacts();
            if (points == 0) continue;
            auto* r0 = static_cast<const rec_base*>(m->getBody0()->getUserPointer());
            auto* r1 = static_cast<const rec_base*>(m->getBody1()->getUserPointer());
            if (!r0 || !r1) continue;
            const bool t0 = r0->kind == rec_kind::solo && static_cast<const solo_rec*>(r0)->trigger;
            const bool t1 = r1->kind == rec_kind::solo && static_cast<const solo_rec*>(r1)->trigger;
            if (t0 && t1) continue;
            // Points of one manifold mostly name the same pair: remember it from the last
            // point. Across manifolds a pair cannot repeat (one manifold per child pair).
            const std::size_t trig_mark = new_trig_facts.size(), contact_mark = new_contact_facts.size();
            for (int k = 0; k < points; ++k) {
                const btManifoldPoint& pt = m->getContactPoint(k);
                collider* c0 = resolve(r0, pt.m_index0);
                collider* c1 = resolve(r1, pt.m_index1);
                if (!c0 || !c1 || !present(c0) || !present(c1)) continue;
                if (t0 || t1) {
                    collider* trig = t0 ? c0 : c1;
                    collider* other = t0 ? c1 : c0;
                    auto dup = [&](const trigger_fact& f) { return f.trig == trig && f.other == other; };
                    if (std::any_of(new_trig_facts.begin() + trig_mark, new_trig_facts.end(), dup)) continue;
                    if (pt.getDistance() >= 0 && !prev_trig_keys.contains({trig, other})) continue;
                    new_trig_facts.push_back(
                        {trig, other, &trig->owner(), &other->owner(), body_object_of(t0 ? r1 : r0, other)});
                } else {
                    auto dup = [&](const contact_fact& f) {
                        return (f.a == c0 && f.b == c1) || (f.a == c1 && f.b == c0);
                    };
                    if (std::any_of(new_contact_facts.begin() + contact_mark, new_contact_facts.end(), dup)) continue;
                    if (pt.getDistance() >= touch_distance && !prev_contact_keys.contains(contact_key(c0, c1)))
                        continue;
                    new_contact_facts.push_back(
                        {c0, c1, &c0->owner(), &c1->owner(), body_object_of(r0, c0), body_object_of(r1, c1)});
                }
            }
        }
    }

    template <class Fn>
    static void trigger_pairs(const trigger_fact& f, Fn&& fn) {
        fn(object_pair{f.trig_obj, f.other_obj});
        fn(object_pair{f.other_obj, f.trig_obj});
        if (f.body_obj) fn(object_pair{f.body_obj, f.trig_obj});
    }
    template <class Fn>
    static void contact_pairs(const contact_fact& f, Fn&& fn) {
        fn(object_pair{f.a_obj, f.b_obj});
        fn(object_pair{f.b_obj, f.a_obj});
        if (f.a_body) fn(object_pair{f.a_body, f.b_obj});
        if (f.b_body) fn(object_pair{f.b_body, f.a_obj});
    }

    static bool same_trigger_facts(const std::vector<trigger_fact>& a, const std::vector<trigger_fact>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const trigger_fact& x, const trigger_fact& y) {
            return x.trig == y.trig && x.other == y.other && x.body_obj == y.body_obj;
        });
    }
    static bool same_contact_facts(const std::vector<contact_fact>& a, const std::vector<contact_fact>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const contact_fact& x, const contact_fact& y) {
            return x.a == y.a && x.b == y.b && x.a_body == y.a_body && x.b_body == y.b_body;
        });
    }

    bool emit_once(const object_pair& p) {
        if (std::find(emitted.begin(), emitted.end(), p) != emitted.end()) return false;
        emitted.push_back(p);
        return true;
    }

    void collect_events() {
        events.clear();
        // Most steps nothing begins or ends.
        if (!same_trigger_facts(trig_facts, new_trig_facts)) {
            scratch_pairs.clear();
            for (auto& f : trig_facts) trigger_pairs(f, [&](const object_pair& p) { scratch_pairs.push_back(p); });
            old_pairs.assign_sorted(scratch_pairs);
            scratch_pairs.clear();
            for (auto& f : new_trig_facts) trigger_pairs(f, [&](const object_pair& p) { scratch_pairs.push_back(p); });
            new_pairs.assign_sorted(scratch_pairs);
            // Ends first, then beginnings.
            emitted.clear();
            for (auto& f : trig_facts) {
                if (!present(f.trig) || !present(f.other)) continue;
                trigger_pairs(f, [&](const object_pair& p) {
                    if (!new_pairs.contains(p) && emit_once(p)) events.push_back({event::left, p.first, p.second});
                });
            }
            emitted.clear();
            for (auto& f : new_trig_facts)
                trigger_pairs(f, [&](const object_pair& p) {
                    if (!old_pairs.contains(p) && emit_once(p)) events.push_back({event::entered, p.first, p.second});
                });
            std::swap(trig_facts, new_trig_facts);
            scratch_keys.clear();
            for (auto& f : trig_facts) scratch_keys.push_back({f.trig, f.other});
            prev_trig_keys.assign_sorted(scratch_keys);
        }
        // Contacts: beginnings only.
        if (!same_contact_facts(contact_facts, new_contact_facts)) {
            scratch_pairs.clear();
            for (auto& f : contact_facts) contact_pairs(f, [&](const object_pair& p) { scratch_pairs.push_back(p); });
            old_pairs.assign_sorted(scratch_pairs);
            emitted.clear();
            for (auto& f : new_contact_facts)
                contact_pairs(f, [&](const object_pair& p) {
                    if (!old_pairs.contains(p) && emit_once(p)) events.push_back({event::hit, p.first, p.second});
                });
            std::swap(contact_facts, new_contact_facts);
            scratch_keys.clear();
            for (auto& f : contact_facts) scratch_keys.push_back(contact_key(f.a, f.b));
            prev_contact_keys.assign_sorted(scratch_keys);
        }
    }

    void deliver(runtime& rt) {
        for (const auto& e : events) {
            switch (e.what) {
                case event::left:
                    rt.send_trigger_left(*e.receiver, *e.other);
                    break;
                case event::entered:
                    rt.send_trigger_entered(*e.receiver, *e.other);
                    break;
                case event::hit:
                    rt.send_collision(*e.receiver, *e.other);
                    break;
            }
        }
    }
};

bullet_world::bullet_world() : p_(std::make_unique<impl>()) { p_->self = this; }

bullet_world::~bullet_world() {
    for (auto* c : p_->known_colliders) c->world_ = nullptr;
    for (auto* b : p_->known_bodies) {
        b->world_ = nullptr;
        b->native_ = nullptr;
    }
}

bullet_world* bullet_world::of(runtime& rt) { return dynamic_cast<bullet_world*>(rt.physics()); }

btDiscreteDynamicsWorld& bullet_world::dynamics() { return p_->world; }

float bullet_world::ray_fraction(glm::vec3 from, glm::vec3 to, int mask) {
    btCollisionWorld::ClosestRayResultCallback cb(to_bt(from), to_bt(to));
    cb.m_collisionFilterGroup = group_query;
    cb.m_collisionFilterMask = mask;
    p_->world.rayTest(to_bt(from), to_bt(to), cb);
    return cb.hasHit() ? float(cb.m_closestHitFraction) : 1.0f;
}

void bullet_world::step(runtime& rt, double dt) {
    impl& p = *p_;
    if (!p.scanned) p.scan(rt);
    p.apply_changes();
    p.pull_poses();
    const auto fdt = static_cast<btScalar>(dt);
    p.world.stepSimulation(fdt, 1, fdt);
    p.push_poses();
    p.read_manifolds();
    p.collect_events();
    p.deliver(rt);
}

collider* bullet_world::collider_of(const btCollisionObject* obj, int child_index) const {
    if (!obj) return nullptr;
    auto* r = static_cast<const rec_base*>(obj->getUserPointer());
    return r ? p_->resolve(r, child_index) : nullptr;
}

rigid_body* bullet_world::body_of(const collider& c) const {
    auto it = p_->part_of.find(&c);
    return it == p_->part_of.end() ? nullptr : it->second->rb;
}

std::size_t bullet_world::body_count() const { return p_->body_list.size(); }
std::size_t bullet_world::static_count() const {
    return p_->moving_polls.size() + p_->still_polls.size() - p_->trigger_count;
}
std::size_t bullet_world::trigger_count() const { return p_->trigger_count; }

void bullet_world::collider_changed(collider& c) {
    c.world_ = this;
    p_->known_colliders.insert(&c);
    p_->mark(c);
}

void bullet_world::collider_gone(collider& c) {
    impl& p = *p_;
    if (p.dirty_collider_set.erase(&c))
        std::replace(p.dirty_colliders.begin(), p.dirty_colliders.end(), &c, static_cast<collider*>(nullptr));
    p.unplace(c);
    p.purge(&c);
    p.known_colliders.erase(&c);
    c.world_ = nullptr;
}

void bullet_world::body_changed(rigid_body& b) {
    b.world_ = this;
    p_->known_bodies.insert(&b);
    p_->mark(b);
}

void bullet_world::body_gone(rigid_body& b) {
    impl& p = *p_;
    if (p.dirty_body_set.erase(&b))
        std::replace(p.dirty_bodies.begin(), p.dirty_bodies.end(), &b, static_cast<rigid_body*>(nullptr));
    p.drop_body(b);
    p.known_bodies.erase(&b);
    b.world_ = nullptr;
}

void bullet_world::action_changing(rigid_body& b) {
    auto it = p_->bodies.find(&b);
    if (it == p_->bodies.end()) return;
    body_rec& r = *it->second;
    // The new action joins at the next step.
    if (r.action_in_world) {
        p_->world.removeAction(r.action_in_world);
        r.action_in_world = nullptr;
    }
}

}  // namespace engine
