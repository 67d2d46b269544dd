// The Bullet physics world: native objects for colliders and bodies, the two-way flow of
// poses between objects and bodies, and the trigger and collision events of each step.
//
// Native objects are built lazily, at the start of the step after a component changed,
// because a body's shape depends on colliders below it that may be enabled after it.
// Overlaps and contacts are read from the dispatcher's contact manifolds in one pass;
// a compound body's manifold points carry the index of the child shape that touched,
// which names the child collider. Shapes are made in bullet_shape.cpp; which pairs
// begin and end, and who hears it, is contact_tracker's.
//
// Index of this file:
// [SECTION] Records: the native object of each collider and body
// [SECTION] Notices from the components
// [SECTION] Bodies and colliders placed in the world
// [SECTION] Poses between objects and bodies
// [SECTION] Contacts read from the manifolds, and their events
// [SECTION] bullet_world
#include "engine/bullet_world.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/bullet_shape.h"
#include "engine/collider.h"
#include "engine/contact_tracker.h"
#include "engine/object.h"
#include "engine/rigid_body.h"
#include "engine/runtime.h"

namespace engine {

namespace {

// [SECTION] Records: the native object of each collider and body

constexpr int mask_dynamic = bullet_world::group_dynamic | bullet_world::group_static | bullet_world::group_kinematic |
                             bullet_world::group_trigger | bullet_world::group_query;
// Bullet lets a pair through only when each side's mask accepts the other's group. Scenery accepts
// dynamic bodies and queries, so scenery never pairs with scenery, kinematic bodies or trigger
// volumes.
constexpr int mask_static = bullet_world::group_dynamic | bullet_world::group_query;
// Kinematic bodies ignore scenery and one another; they touch dynamic bodies and trigger volumes.
// The query group must be listed here for a ray to hit them.
constexpr int mask_kinematic = bullet_world::group_dynamic | bullet_world::group_trigger | bullet_world::group_query;
// Leaving out the query group is what keeps rays from hitting trigger volumes: a ray sent in that
// group is refused here even if its own mask asks for triggers.
constexpr int mask_trigger = bullet_world::group_dynamic | bullet_world::group_kinematic;

// A contact closer than this begins a collision; once begun it lasts while the manifold
// keeps any point (Bullet drops points beyond its breaking threshold), so a body resting
// on the edge of touching does not report a new collision every step.
constexpr float touch_distance = 0.01f;

// Tells which record a native object's user pointer leads to, since the pointer itself is untyped.
enum class rec_kind { solo, body };

// The common start of both records. User pointers are stored as `rec_base*` and read back as the
// same type, then cast down by `kind`; storing the derived pointer instead would break the round
// trip through `void*` if the layouts ever differed.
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
    bullet_shape shape;
    std::unique_ptr<btCollisionObject> obj;
    glm::vec3 scale{1.0f};
    bool still = false;     // in the list of scenery that has never moved
    std::size_t index = 0;  // in that list or the other
};

// One collider of a body. Its position in `body_rec::parts` is also its child index in the
// compound shape, so parts must not be reordered or removed without rebuilding or emptying the
// compound.
struct part {
    collider* c = nullptr;
    bool own_object = false;  // on the body's object itself: never moves against it
    bullet_shape shape;
    std::uint64_t rel_rev = 0;  // transform revision of the collider's object relative to the body's
};

// A body and the colliders that shape it. A new record has a native body but is outside the world;
// `shape_dirty` starts true so that the next `apply_changes` builds the shape and adds it.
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

// The test for whether a collider belongs in the world at all; placing it and reporting its
// contacts both use it.
bool present(const collider* c) { return c->active_and_enabled() && !c->destroyed(); }

}  // namespace

// Member order matters here: the world uses the dispatcher, broadphase, solver and configuration
// declared above it, so it is built after them and destroyed before them.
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

    // Every component whose `world_` points here, whether or not it has a native object, so that
    // the destructor can clear those pointers.
    std::unordered_set<collider*> known_colliders;
    std::unordered_set<rigid_body*> known_bodies;

    // A placed collider is in `solos` or in `part_of`, never in both. Records are held by pointer
    // because poll entries and Bullet user pointers keep their addresses, which must survive a
    // rehash.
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
    // With 20 records that have not moved, each step checks (20 + 7) / 8 = 3 of them, which covers
    // the list within eight steps.
    static constexpr std::size_t still_rounds = 8;
    std::vector<solo_poll> moving_polls;
    std::vector<solo_poll> still_polls;
    std::size_t still_cursor = 0;
    std::size_t trigger_count = 0;
    std::unordered_map<const rigid_body*, std::unique_ptr<body_rec>> bodies;
    std::vector<body_rec*> body_list;
    std::unordered_map<const collider*, body_rec*> part_of;

    // The vector keeps the order of the notices and the set keeps out duplicates, so a component
    // changed several times between steps is queued once.
    std::vector<collider*> dirty_colliders;
    std::unordered_set<const collider*> dirty_collider_set;
    std::vector<rigid_body*> dirty_bodies;
    std::unordered_set<const rigid_body*> dirty_body_set;

    contact_tracker contacts;

    impl() {
        world.setGravity(btVector3(0, -9.81f, 0));
        // Ghost objects learn of their overlapping pairs through this callback, so it has to be
        // installed before any trigger volume is added.
        broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghost_pairs);
        // Static scenery sleeps and is updated only when code moves it.
        world.setForceUpdateAllAabbs(false);
    }

    // Everything leaves the world here, while it still exists. The records are declared after
    // `world` and so are freed before it; without this, Bullet's own destructor would walk freed
    // objects.
    ~impl() {
        for (auto* b : body_list) {
            if (b->action_in_world) world.removeAction(b->action_in_world);
            if (b->in_world) world.removeRigidBody(b->body.get());
        }
        // The generic removal serves both kinds: Bullet's dynamics world recognises a rigid body
        // and takes it through its rigid body path.
        for (auto& s : moving_polls) world.removeCollisionObject(s.rec->obj.get());
        for (auto& s : still_polls) world.removeCollisionObject(s.rec->obj.get());
    }

    // [SECTION] Notices from the components

    void mark(collider& c) {
        if (dirty_collider_set.insert(&c).second) dirty_colliders.push_back(&c);
    }
    void mark(rigid_body& b) {
        if (dirty_body_set.insert(&b).second) dirty_bodies.push_back(&b);
    }
    void mark_subtree(object& o) {
        // Marks the colliders already known to this world on `o` and everything below it. It does
        // not stop at a nested body; colliders under one are placed again and find the same
        // nearest body.
        for (auto& comp : o.components())
            if (auto* c = dynamic_cast<collider*>(comp.get()); c && c->world_) mark(*c);
        for (auto& ch : o.children()) mark_subtree(*ch);
    }

    // Forget every overlap and contact of a collider without reporting an end.
    void purge(const collider* c) { contacts.forget(c); }

    // [SECTION] Bodies and colliders placed in the world

    body_rec& body_for(rigid_body& rb) {
        auto it = bodies.find(&rb);
        if (it != bodies.end()) return *it->second;
        auto rec = std::make_unique<body_rec>();
        rec->rb = &rb;
        // Bullet needs a shape to construct a body, and no collider has been attached yet, so an
        // empty compound stands in until `rebuild_body_shape`.
        rec->compound = std::make_unique<btCompoundShape>();
        btRigidBody::btRigidBodyConstructionInfo info(rb.mass, nullptr, rec->compound.get());
        rec->body = std::make_unique<btRigidBody>(info);
        rec->body->setUserPointer(static_cast<rec_base*>(rec.get()));
        rec->index = body_list.size();
        rb.world_ = self;
        known_bodies.insert(&rb);
        rb.native_ = rec->body.get();
        // The counter only rises, so a body that is dropped and made again gets a different number
        // even if the new native object lands at the old address.
        rb.generation_ = ++generations;
        body_list.push_back(rec.get());
        return *(bodies[&rb] = std::move(rec));
    }

    void remove_body_from_world(body_rec& b) {
        // Both the action and the body may already be out, so this can be called repeatedly.
        // Clearing `action_in_world` lets `add_body_to_world` register the action again without
        // adding it twice.
        if (b.action_in_world) {
            world.removeAction(b.action_in_world);
            b.action_in_world = nullptr;
        }
        if (b.in_world) world.removeRigidBody(b.body.get());
        b.in_world = false;
    }

    // Adds the body according to its current settings. The caller must have taken it out first,
    // because mass, flags and groups are read when Bullet adds it.
    void add_body_to_world(body_rec& b) {
        btRigidBody& n = *b.body;
        rigid_body& rb = *b.rb;
        b.kin = rb.kinematic;
        b.mass = rb.mass;
        int flags =
            n.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Setting a zero mass makes Bullet raise the static flag. Writing the saved `flags`
        // afterwards clears it again and leaves only the kinematic one.
        if (b.kin) {
            n.setMassProps(0, btVector3(0, 0, 0));
            n.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            n.setLinearVelocity(btVector3(0, 0, 0));
            n.setAngularVelocity(btVector3(0, 0, 0));
            // Bullet derives a kinematic body's velocity from the difference between its
            // interpolation pose and its world pose. Making them equal keeps a body that has just
            // been added from starting with a false velocity.
            n.setInterpolationWorldTransform(n.getWorldTransform());
            world.addRigidBody(&n, bullet_world::group_kinematic, mask_kinematic);
            // A sleeping kinematic body would not have its velocity worked out, so it is kept
            // awake.
            n.setActivationState(DISABLE_DEACTIVATION);
        } else {
            // Bullet treats zero mass as immovable, so a mass of 0 is raised to 0.001 here.
            // `b.mass` keeps the unclamped value, otherwise `pull_poses` would see a difference
            // and re-add the body every step.
            const float m = std::max(rb.mass, 1e-3f);
            btVector3 inertia(0, 0, 0);
            // Without colliders there is no extent to compute inertia from, so the body gets that
            // of a solid sphere of radius 1, two fifths of its mass: a mass of 5 gives 2 on each
            // axis.
            if (b.parts.empty())
                inertia = btVector3(m, m, m) * 0.4f;
            else
                n.getCollisionShape()->calculateLocalInertia(m, inertia);
            n.setMassProps(m, inertia);
            n.setCollisionFlags(flags);
            // `setMassProps` takes inertia in the body's own axes; this turns it into world axes
            // for the current rotation.
            n.updateInertiaTensor();
            n.setDamping(rb.linear_damping, rb.angular_damping);
            // Mass must be set before this call, since Bullet turns the world's gravity into a
            // force using the body's mass as it adds it.
            world.addRigidBody(&n, bullet_world::group_dynamic, mask_dynamic);
            // The forced form is needed because the ordinary setter does not leave
            // `DISABLE_DEACTIVATION`, and a body that was kinematic before would otherwise never
            // sleep again. A body with an action stays awake so that the action keeps having an
            // effect.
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

    // Builds the shapes of all parts afresh and puts the body back in the world. It comes out
    // first so that no broadphase pair or manifold keeps data made for the old shape.
    void rebuild_body_shape(body_rec& b) {
        remove_body_from_world(b);
        object& bo = b.rb->owner();
        const btTransform body_pose = pose_of(bo);
        b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.parts.size()));
        const std::uint64_t body_rev = bo.transform_revision();
        for (auto& p : b.parts) {
            const glm::vec3 scale = world_scale(p.c->owner());
            p.own_object = &p.c->owner() == &bo;
            p.shape = bullet_shape::make(*p.c, scale, false);
            // Only the difference between the two revisions is kept, which lets `pull_poses` tell
            // a part that moved against its body from one that moved with it.
            p.rel_rev = p.c->owner().transform_revision() - body_rev;
        }
        // The lone shape can be used directly only if its frame is the body's frame: same object
        // and no centre offset. One box with centre (0, 1, 0) therefore still goes through the
        // compound, as a child one scaled unit up.
        b.single = b.parts.size() == 1 && &b.parts[0].c->owner() == &bo && b.parts[0].c->center == glm::vec3(0.0f);
        if (b.single) {
            b.body->setCollisionShape(b.parts[0].shape.shape.get());
        } else {
            // Children are added in the order of `parts`, which `resolve` relies on. Their poses
            // are relative to the body: with no rotation, a body at (2, 0, 0) and a collider at
            // (2, 1, 0) give a child at (0, 1, 0).
            for (auto& p : b.parts)
                b.compound->addChildShape(body_pose.inverse() * collider_pose(*p.c, world_scale(p.c->owner())),
                                          p.shape.shape.get());
            b.body->setCollisionShape(b.compound.get());
        }
        b.body->setWorldTransform(body_pose);
        b.body->setInterpolationWorldTransform(body_pose);
        // The pose was just taken from the object, so recording its revision stops `pull_poses`
        // from applying it again as a move.
        b.rev = body_rev;
        b.shape_dirty = false;
        add_body_to_world(b);
    }

    void drop_body(const rigid_body& rb) {
        auto it = bodies.find(&rb);
        if (it == bodies.end()) return;
        body_rec& b = *it->second;
        remove_body_from_world(b);
        // The colliders outlive the body's record, so each one is detached, loses its contacts
        // silently and is queued to be placed again, perhaps under a body higher up.
        for (auto& p : b.parts) {
            part_of.erase(p.c);
            purge(p.c);
            mark(*p.c);  // it becomes scenery, or leaves with its object
        }
        // The last record fills the gap and takes over its index: dropping A from A, B, C leaves
        // C, B with C at 0. When the dropped record is itself the last, these lines change
        // nothing.
        body_list[b.index] = body_list.back();
        body_list[b.index]->index = b.index;
        body_list.pop_back();
        b.rb->native_ = nullptr;
        bodies.erase(it);
    }

    // Gives a collider its own native object. Scenery may use an exact triangle mesh and becomes a
    // body of zero mass, which Bullet keeps fixed; a trigger gets a convex shape on a ghost
    // object.
    void add_solo(collider& c, bool trigger) {
        auto rec = std::make_unique<solo_rec>();
        rec->c = &c;
        rec->o = &c.owner();
        rec->trigger = trigger;
        rec->scale = world_scale(c.owner());
        rec->shape = bullet_shape::make(c, rec->scale, !trigger);
        // With no contact response the solver pushes nothing away, yet the dispatcher still fills
        // manifolds for the ghost, and those are what `read_manifolds` reads.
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
        // Scenery starts in the sliced list and triggers go straight to the list polled every
        // step. `still` and `index` must always name the entry's list and slot, because removal
        // trusts them.
        rec->still = !trigger;
        auto& list = rec->still ? still_polls : moving_polls;
        rec->index = list.size();
        list.push_back({&c.owner(), c.owner().transform_revision(), rec.get()});
        solos[&c] = std::move(rec);
    }

    static void remove_poll(std::vector<solo_poll>& list, std::size_t i) {
        // Constant-time removal that does not keep order. It writes to the record of the entry
        // moved into the gap, so it has to run while the records are still alive.
        list[i] = list.back();
        list[i].rec->index = i;
        list.pop_back();
    }

    void drop_solo(const collider& c) {
        auto it = solos.find(&c);
        if (it == solos.end()) return;
        solo_rec& s = *it->second;
        // The object leaves the world and its poll entry goes before the record is erased, since
        // both still refer to it.
        world.removeCollisionObject(s.obj.get());
        if (s.trigger) --trigger_count;
        remove_poll(s.still ? still_polls : moving_polls, s.index);
        solos.erase(it);
    }

    // Takes a collider out of whichever place it has, or does nothing if it has none. Its contacts
    // stay in the tracker; callers that want them gone call `purge` as well.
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
            // The body stays out of the world, with an empty shape, until the next `apply_changes`
            // rebuilds it from the remaining parts.
            b.shape_dirty = true;
            part_of.erase(it);
        }
        drop_solo(c);
    }

    body_rec* owning_body(collider& c) {
        // Walks up from the collider's own object to the nearest usable body. A disabled body is
        // passed over, so its colliders join an enabled one further up, or become scenery if there
        // is none.
        for (object* o = &c.owner(); o; o = o->parent())
            if (auto* rb = o->get_component<rigid_body>(); rb && rb->active_and_enabled() && !rb->destroyed())
                return &body_for(*rb);
        return nullptr;
    }

    void place(collider& c) {
        // Compares where the collider should be with where it is. Staying in the same place
        // refreshes the shape and keeps its overlaps; changing place, such as from scenery to
        // trigger, takes it out and purges its contacts first.
        const bool want = present(&c);
        // Triggers are never parts of a body, even below one; they always get an object of their
        // own.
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

    // Runs once, at the first step, to pick up enabled components that have not announced
    // themselves. Those with `world_` set have done so already and are skipped.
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
        // Bodies go first, because enabling or dropping one marks the colliders below it, and
        // those must then look for their owner in the same round. Each list is moved out before it
        // is walked, so that new marks land in a fresh one.
        while (!dirty_bodies.empty() || !dirty_colliders.empty()) {
            auto bodies_now = std::move(dirty_bodies);
            dirty_bodies.clear();
            dirty_body_set.clear();
            for (rigid_body* rb : bodies_now) {
                // A component destroyed while it was queued leaves a null in its slot.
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
        // Shapes wait until every collider is placed, so a body that gains ten colliders in one
        // step is rebuilt once, not ten times.
        for (auto* b : body_list)
            if (b->shape_dirty) rebuild_body_shape(*b);
    }

    static bool present_body(const rigid_body* rb) { return rb->active_and_enabled() && !rb->destroyed(); }

    // [SECTION] Poses between objects and bodies

    void pull_poses() {
        for (auto* b : body_list) {
            rigid_body& rb = *b->rb;
            // Mass and the kinematic flag are compared each step rather than announced. A change
            // re-adds the body, since it affects inertia, gravity and collision groups.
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
            // A revision other than the recorded one means that something besides `push_poses`
            // moved the object, so its pose overrides the simulated one.
            if (rev != b->rev) {
                const btTransform t = pose_of(o);
                b->body->setWorldTransform(t);
                // For a dynamic body both poses are set, making the move a jump. A kinematic body
                // keeps its old interpolation pose, from which Bullet works out the velocity that
                // it passes on to the bodies it pushes.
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
                    // With the body at revision 7 and the part at 12 the difference is 5; if both
                    // go up by one it is still 5 and the part is left alone. If only the part
                    // changes, its child pose is updated.
                    const std::uint64_t rel = p.c->owner().transform_revision() - rev;
                    if (rel == p.rel_rev) continue;
                    p.rel_rev = rel;
                    // The last argument puts off recomputing the compound's bounds, which is done
                    // once below after all children have moved.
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
        // Rounded up, so a short list still makes progress: 3 entries give a slice of 1, and an
        // empty list gives 0.
        const std::size_t slice = (still_polls.size() + still_rounds - 1) / still_rounds;
        for (std::size_t k = 0; k < slice && !still_polls.empty(); ++k) {
            // The cursor can also be past the end because `drop_solo` shortened the list since the
            // last step.
            if (still_cursor >= still_polls.size()) still_cursor = 0;
            // A copy, because `remove_poll` overwrites this slot before the entry is added to the
            // other list.
            solo_poll poll = still_polls[still_cursor];
            const std::uint64_t rev = poll.o->transform_revision();
            if (rev == poll.rev) {
                ++still_cursor;
                continue;
            }
            poll.rev = rev;
            // The cursor stays where it is: the last entry has moved into this slot and has not
            // been checked at this position yet.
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
            s->shape = bullet_shape::make(*s->c, scale, !s->trigger);
            s->obj->setCollisionShape(s->shape.shape.get());
            s->obj->setWorldTransform(collider_pose(*s->c, scale));
            if (s->trigger)
                world.addCollisionObject(s->obj.get(), bullet_world::group_trigger, mask_trigger);
            else
                world.addRigidBody(static_cast<btRigidBody*>(s->obj.get()), bullet_world::group_static, mask_static);
        }
        s->obj->setWorldTransform(collider_pose(*s->c, scale));
        // The world refreshes bounds by itself only for active objects, and scenery sleeps, so
        // without this call the broadphase would go on finding it at its old place.
        world.updateSingleAabb(s->obj.get());
    }

    void push_poses() {
        for (auto* b : body_list) {
            // Kinematic bodies are driven by their objects, and a sleeping body has not moved, so
            // neither is written back.
            if (!b->in_world || b->kin || !b->body->isActive()) continue;
            const btTransform& t = b->body->getWorldTransform();
            object& o = b->rb->owner();
            o.set_position(to_glm(t.getOrigin()));
            o.set_rotation(to_glm(t.getRotation()));
            // Writing the pose raised the object's revision; recording the new value keeps the
            // next `pull_poses` from taking it for a move by code and waking the body.
            b->rev = o.transform_revision();
        }
    }

    // [SECTION] Contacts read from the manifolds, and their events

    collider* resolve(const rec_base* r, int index) const {
        // An object of its own stands for one collider whatever the index says, which may refer to
        // a triangle or be unset.
        if (r->kind == rec_kind::solo) return static_cast<const solo_rec*>(r)->c;
        auto* b = static_cast<const body_rec*>(r);
        if (b->parts.empty()) return nullptr;
        if (b->single) return b->parts[0].c;
        // An unset index, such as the default -1 of `collider_of`, names no child of a compound,
        // so the result is null rather than a guess.
        if (index < 0 || index >= static_cast<int>(b->parts.size())) return nullptr;
        return b->parts[index].c;
    }

    object* body_object_of(const rec_base* r, const collider* c) const {
        if (r->kind != rec_kind::body) return nullptr;
        object* bo = &static_cast<const body_rec*>(r)->rb->owner();
        // Null when the collider sits on the body's own object, which already hears the event as
        // the collider's object and must not hear it twice.
        return bo == &c->owner() ? nullptr : bo;
    }

    void read_manifolds() {
        contacts.begin_step();
        const int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const int points = m->getNumContacts();
            // A manifold exists as soon as two bounding boxes overlap, so one without points means
            // nearness, not touch.
            if (points == 0) continue;
            auto* r0 = static_cast<const rec_base*>(m->getBody0()->getUserPointer());
            auto* r1 = static_cast<const rec_base*>(m->getBody1()->getUserPointer());
            if (!r0 || !r1) continue;
            const bool t0 = r0->kind == rec_kind::solo && static_cast<const solo_rec*>(r0)->trigger;
            const bool t1 = r1->kind == rec_kind::solo && static_cast<const solo_rec*>(r1)->trigger;
            if (t0 && t1) continue;
            contacts.begin_manifold();
            // Each point is resolved separately, because one manifold of a compound body can hold
            // points of several child colliders.
            for (int k = 0; k < points; ++k) {
                const btManifoldPoint& pt = m->getContactPoint(k);
                collider* c0 = resolve(r0, pt.m_index0);
                collider* c1 = resolve(r1, pt.m_index1);
                if (!c0 || !c1 || !present(c0) || !present(c1)) continue;
                if (t0 || t1) {
                    collider* trig = t0 ? c0 : c1;
                    collider* other = t0 ? c1 : c0;
                    // A trigger requires actual penetration, while a collision may begin within
                    // `touch_distance`: a gap of 0.005 passes the collision test but not this one.
                    if (contacts.counts(trig, other, pt.getDistance() < 0))
                        contacts.add(contact_tracker::overlap{trig, other, &trig->owner(), &other->owner(),
                                                              body_object_of(t0 ? r1 : r0, other)});
                } else if (contacts.counts_contact(c0, c1, pt.getDistance() < touch_distance)) {
                    contacts.add(contact_tracker::contact{c0, c1, &c0->owner(), &c1->owner(), body_object_of(r0, c0),
                                                          body_object_of(r1, c1)});
                }
            }
        }
    }

    void deliver(runtime& rt) {
        for (const auto& e : contacts.finish_step()) {
            switch (e.what) {
                case contact_tracker::event::left:
                    rt.send_trigger_left(*e.receiver, *e.other);
                    break;
                case contact_tracker::event::entered:
                    rt.send_trigger_entered(*e.receiver, *e.other);
                    break;
                case contact_tracker::event::hit:
                    rt.send_collision(*e.receiver, *e.other);
                    break;
            }
        }
    }
};

// [SECTION] bullet_world

bullet_world::bullet_world() : p_(std::make_unique<impl>()) { p_->self = this; }

// Components may outlive the world, so their pointers to it and to its native bodies are cleared
// before `p_` frees them.
bullet_world::~bullet_world() {
    for (auto* c : p_->known_colliders) c->world_ = nullptr;
    for (auto* b : p_->known_bodies) {
        b->world_ = nullptr;
        b->native_ = nullptr;
    }
}

// Null when the run's physics world is of another kind or there is none.
bullet_world* bullet_world::of(runtime& rt) { return dynamic_cast<bullet_world*>(rt.physics()); }

btDiscreteDynamicsWorld& bullet_world::dynamics() { return p_->world; }

float bullet_world::ray_fraction(glm::vec3 from, glm::vec3 to, int mask) {
    btCollisionWorld::ClosestRayResultCallback cb(to_bt(from), to_bt(to));
    // The ray needs a group that solid things accept in their masks, besides a mask that accepts
    // theirs. A ray 20 long that first hits at 5 returns 0.25.
    cb.m_collisionFilterGroup = group_query;
    cb.m_collisionFilterMask = mask;
    p_->world.rayTest(to_bt(from), to_bt(to), cb);
    return cb.hasHit() ? float(cb.m_closestHitFraction) : 1.0f;
}

// The order is fixed: components are placed before poses are pulled, poses are pulled before the
// simulation, and results are written back before events go out, so handlers see objects where the
// step left them.
void bullet_world::step(runtime& rt, double dt) {
    impl& p = *p_;
    if (!p.scanned) p.scan(rt);
    p.apply_changes();
    p.pull_poses();
    const auto fdt = static_cast<btScalar>(dt);
    // With the fixed step equal to the elapsed time and at most one substep, Bullet advances by
    // exactly `dt`, with no remainder carried over and no interpolated poses.
    p.world.stepSimulation(fdt, 1, fdt);
    p.push_poses();
    p.read_manifolds();
    p.deliver(rt);
}

collider* bullet_world::collider_of(const btCollisionObject* obj, int child_index) const {
    if (!obj) return nullptr;
    auto* r = static_cast<const rec_base*>(obj->getUserPointer());
    return r ? p_->resolve(r, child_index) : nullptr;
}

// Null for scenery, for triggers, and for a collider still waiting to be placed by the next step.
rigid_body* bullet_world::body_of(const collider& c) const {
    auto it = p_->part_of.find(&c);
    return it == p_->part_of.end() ? nullptr : it->second->rb;
}

std::size_t bullet_world::body_count() const { return p_->body_list.size(); }
// Triggers share the moving list with scenery that has moved, so they are subtracted: 5 moving
// entries, 3 of them triggers, and 40 still ones make 42.
std::size_t bullet_world::static_count() const {
    return p_->moving_polls.size() + p_->still_polls.size() - p_->trigger_count;
}
std::size_t bullet_world::trigger_count() const { return p_->trigger_count; }

// Only queues the collider, so it may be called many times between steps at little cost; the
// native object changes at the next step.
void bullet_world::collider_changed(collider& c) {
    c.world_ = this;
    p_->known_colliders.insert(&c);
    p_->mark(c);
}

// Unlike a change, this acts at once, because the collider may be freed before the next step. Its
// queued slot is set to null, which `apply_changes` skips, and no "left" event is sent.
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
    // Marks the body's colliders, so those that remain are placed again at the next step.
    p.drop_body(b);
    p.known_bodies.erase(&b);
    b.world_ = nullptr;
}

// Takes the old action out while the pointer to it is still good, so that the world never calls
// one its owner has replaced. `pull_poses` then notices the difference and adds the new one.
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
