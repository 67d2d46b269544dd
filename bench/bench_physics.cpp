// The cost of the physics layer: one physics step of a level-sized world (300 static
// boxes, the bus driving, 20 kinematic traffic cars on their loops, 60 trigger volumes)
// through the engine (runtime frames with the Bullet world, components moving the
// traffic and driving the bus, events delivered), against the same world on bare Bullet
// with the same shapes, groups and settings, moving the cars and reading the overlaps by
// hand. Prints the ratio of the two; the layer is meant to cost at most a quarter more.
// The ratio that counts comes from both worlds stepped in turns in one run.
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/common/compose.h"
#include "engine/bullet_world.h"
#include "engine/collider.h"
#include "engine/device.h"
#include "engine/diagnostic_log.h"
#include "engine/rigid_body.h"
#include "engine/runtime.h"
#include "platform/raycast_wheels.h"
#include "platform/vehicle_controller.h"
#include "platform/waypoint_follower.h"

namespace {

// Builds the same scene twice, once with engine objects and components and once with Bullet calls,
// and times a step of each. The layout functions and constants here feed both worlds, so a change
// to them keeps the comparison fair, while a change inside one world has to be repeated in the
// other. Both constructors run 200 steps before any timing. The separate benchmarks give medians
// that the reporter collects, the paired one leaves its ratio in a global, and main() prints both
// after the table.
constexpr int box_count = 300;
constexpr int car_count = 20;
constexpr int volume_count = 60;
// Seconds of simulated time in a step, for both worlds.
constexpr float dt = 0.02f;

// ---- the layout both worlds share -----------------------------------------------------

struct box_spec {
    glm::vec3 pos, size;
};

// Buildings on a grid outside the bus's circle.
std::vector<box_spec> boxes() {
    std::vector<box_spec> out;
    // Counts boxes kept, not cells visited, so cells skipped below are made up for further along
    // the grid.
    for (int i = 0; static_cast<int>(out.size()) < box_count; ++i) {
        const int gx = i % 24 - 12, gz = i / 24 - 12;
        const glm::vec3 p(gx * 22.0f + 5.0f, 0, gz * 22.0f + 5.0f);
        // Leaves the middle free. Cell i = 300 has gx = 0 and gz = 0, lies at (5, 5), about 7 m
        // out, and is skipped; cell 0 at (-259, -259) is kept.
        if (glm::length(glm::vec2(p.x, p.z)) < 70.0f) continue;
        // Sizes vary with i but are the same on each call, so both worlds get identical boxes: 6
        // to 10 m wide, 4 to 10 high and 6 to 8 deep.
        const glm::vec3 size(6.0f + (i % 5), 4.0f + (i % 7), 6.0f + (i % 3));
        // Positions are box centres, so half the height puts the base on the ground.
        out.push_back({{p.x, 0.5f * size.y, p.z}, size});
    }
    return out;
}

// Each car drives a square of side 20 around its own corner of the map.
glm::vec3 loop_origin(int car) {
    // Twenty cars sit 18 degrees apart on a circle of 150 m radius.
    const float a = car * 6.2831853f / car_count;
    return {std::cos(a) * 150.0f, 0.0f, std::sin(a) * 150.0f};
}
// In driving order: a car starts at the first corner and heads for the second.
std::vector<glm::vec3> loop_corners(int car) {
    const glm::vec3 o = loop_origin(car);
    return {o, o + glm::vec3(20, 0, 0), o + glm::vec3(20, 0, 20), o + glm::vec3(0, 0, 20)};
}

// Two thirds of the volumes sit on the traffic loops, the rest on the bus's circle.
std::vector<box_spec> volumes() {
    std::vector<box_spec> out;
    for (int i = 0; i < 40; ++i) {
        const auto c = loop_corners(i % car_count);
        // Puts the volume in the middle of one side of the loop. i = 5 takes car 5's first side
        // and i = 25 the same car's second, so each of the 20 loops gets two.
        const glm::vec3 mid = 0.5f * (c[(i / car_count) % 4] + c[((i / car_count) + 1) % 4]);
        out.push_back({mid + glm::vec3(0, 1.5f, 0), {4, 3, 4}});
    }
    for (int i = 0; i < volume_count - 40; ++i) {
        // The remaining 20 are spread evenly over a circle of 22 m radius around the bus's start.
        const float a = i * 6.2831853f / (volume_count - 40);
        out.push_back({{std::cos(a) * 22.0f, 1.5f, std::sin(a) * 22.0f}, {5, 3, 5}});
    }
    return out;
}

// 8 m/s is 0.16 m in a step of 0.02 s.
constexpr float car_speed = 8.0f;
constexpr float bus_throttle = 0.5f;
constexpr float bus_steer = 0.6f;

// ---- through the engine ---------------------------------------------------------------

struct engine_world {
    std::filesystem::path root;
    engine::diagnostic_log log;
    engine::device dev{log};
    // Declared after the log and the device it was given, so it would also be destroyed before
    // them.
    std::unique_ptr<engine::runtime> rt;

    engine_world() {
        char tmpl[] = "/tmp/hr-bench-physics-XXXXXX";
        root = mkdtemp(tmpl);
        std::filesystem::create_directories(root / "assets" / "scenes");
        log.set_echo(false);
        engine::runtime_config cfg;
        cfg.assets_dir = root / "assets";
        cfg.data_dir = root;
        // Leaves advertising out of the run, so that its work isn't counted as a cost of physics.
        app::run_packages physics_only;
        physics_only.advertising = false;
        rt = app::make_run(cfg, dev, log, physics_only);

        // Adds a box collider to an object. The centre is an offset from the object's origin,
        // which lets cars and the bus have their origin at the bottom.
        auto box = [&](engine::object& o, glm::vec3 size, bool trigger, glm::vec3 center = {}) {
            auto c = std::make_unique<engine::collider>();
            c->size = size;
            c->is_trigger = trigger;
            c->center = center;
            o.add_component(std::move(c));
        };
        auto& ground = rt->create_object("ground");
        auto g = std::make_unique<engine::collider>();
        g->kind = "mesh";
        g->size = {700, 0, 700};
        ground.add_component(std::move(g));
        for (auto& b : boxes()) {
            auto& o = rt->create_object("house");
            o.set_position(b.pos);
            box(o, b.size, false);
        }
        for (auto& v : volumes()) {
            auto& o = rt->create_object("zone");
            o.set_position(v.pos);
            box(o, v.size, true);
        }
        auto& routes = rt->create_object("routes");
        for (int i = 0; i < car_count; ++i) {
            std::vector<engine::object*> marks;
            for (auto& p : loop_corners(i)) {
                auto& m = rt->create_object("mark", &routes);
                m.set_position(p);
                marks.push_back(&m);
            }
            auto& car = rt->create_object("car");
            // Starts on its first mark, as the cars of the bare world start on their first corner.
            car.set_position(marks[0]->position());
            auto rb = std::make_unique<engine::rigid_body>();
            // The follower moves the car; forces and collisions don't.
            rb->kinematic = true;
            rb->mass = 1200;
            car.add_component(std::move(rb));
            box(car, {1.8f, 1.4f, 4.0f}, false, {0, 0.7f, 0});
            auto f = std::make_unique<platform::waypoint_follower>();
            f->waypoints = marks;
            f->speed = car_speed;
            // The cars keep their heading round the loop, because the bare world moves its cars
            // without turning them.
            f->face_travel = false;
            car.add_component(std::move(f));
        }
        auto& bus = rt->create_object("bus");
        bus.set_position({0, 1, 0});
        auto rb = std::make_unique<engine::rigid_body>();
        rb->mass = 12000;
        bus.add_component(std::move(rb));
        box(bus, {2.5f, 2.4f, 11.0f}, false, {0, 1.5f, 0});
        auto& v = bus.add_component<platform::vehicle_controller>();
        v.engine_running = true;
        v.throttle = bus_throttle;
        v.steer = bus_steer;
        // Four simulated seconds let the bus drop onto its wheels and get going before anything is
        // timed. The bare world does the same 200 steps.
        for (int i = 0; i < 200; ++i) rt->frame(dt);
    }
    ~engine_world() {
        // The runtime goes first, while its folder, log and device still exist.
        rt.reset();
        std::filesystem::remove_all(root);
    }
    void step() { rt->frame(dt); }
};

// ---- bare Bullet ----------------------------------------------------------------------

constexpr int g_dynamic = engine::bullet_world::group_dynamic, g_static = engine::bullet_world::group_static,
              g_kinematic = engine::bullet_world::group_kinematic, g_trigger = engine::bullet_world::group_trigger,
              g_query = engine::bullet_world::group_query;

struct bare_world {
    // The world is built from pointers to the four members above it, so their order can't change.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btGhostPairCallback ghost_pairs;
    // Bullet keeps raw pointers to shapes and objects and doesn't free them; these two lists own
    // them.
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    // The height field reads these numbers in place and makes no copy, so the vector must not be
    // resized or freed while the ground is in use.
    std::vector<float> ground_heights;
    struct car {
        btRigidBody* body;
        std::vector<glm::vec3> corners;
        // Index of the corner the car is heading for.
        std::size_t next = 1;
        glm::vec3 pos;
    };
    std::vector<car> cars;
    btRigidBody* bus = nullptr;
    std::unique_ptr<platform::solid_ray_caster> caster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    std::map<const btCollisionObject*, int> overlaps;  // trigger contacts seen last step

    // Makes a shape, keeps it in the list and hands back a plain pointer. That stays good when the
    // list grows, since only the owning pointers move.
    template <class S, class... A>
    S* shape(A&&... a) {
        auto s = std::make_unique<S>(std::forward<A>(a)...);
        S* raw = s.get();
        shapes.push_back(std::move(s));
        return raw;
    }
    // Makes a body but doesn't add it to the world, because the caller chooses its groups. Mass 0
    // gives a body that forces don't move, with zero inertia.
    btRigidBody* body(float mass, btCollisionShape* s, const btTransform& t) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) s->calculateLocalInertia(mass, inertia);
        auto b = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, s, inertia));
        b->setWorldTransform(t);
        btRigidBody* raw = b.get();
        objects.push_back(std::move(b));
        return raw;
    }

    bare_world() {
        world.setGravity(btVector3(0, -9.81f, 0));
        // Ghost objects learn of their overlapping pairs through this callback; without it their
        // own lists stay empty.
        broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghost_pairs);
        // Bounding boxes are refreshed only for active objects, which spares the 300 boxes that
        // don't move.
        world.setForceUpdateAllAabbs(false);
        // Static objects are tested against dynamic ones and queries but not against the cars,
        // which drive through anything anyway.
        const int static_mask = g_dynamic | g_query;
        // The same ground as the engine makes: a flat height field of 25 m tiles.
        const int tiles = 28;
        // 28 tiles a side need 29 rows of 29 corner heights, all zero for flat ground.
        ground_heights.assign(std::size_t(tiles + 1) * (tiles + 1), 0.0f);
        auto* ground = shape<btHeightfieldTerrainShape>(tiles + 1, tiles + 1, ground_heights.data(), 1.0f, 0.0f, 0.0f,
                                                        1, PHY_FLOAT, false);
        // The height field has a point at each unit, so the scale of 700 / 28 makes the tiles 25
        // m.
        ground->setLocalScaling(btVector3(700.0f / tiles, 1.0f, 700.0f / tiles));
        world.addRigidBody(body(0, ground, btTransform::getIdentity()), g_static, static_mask);
        for (auto& b : boxes()) {
            // Bullet takes half sizes where the layout gives full ones.
            auto* s = shape<btBoxShape>(btVector3(0.5f * b.size.x, 0.5f * b.size.y, 0.5f * b.size.z));
            world.addRigidBody(
                body(0, s, btTransform(btQuaternion::getIdentity(), btVector3(b.pos.x, b.pos.y, b.pos.z))), g_static,
                static_mask);
        }
        for (auto& v : volumes()) {
            auto g = std::make_unique<btPairCachingGhostObject>();
            g->setCollisionShape(shape<btBoxShape>(btVector3(0.5f * v.size.x, 0.5f * v.size.y, 0.5f * v.size.z)));
            // Overlaps are still found, but nothing is pushed back by the volume.
            g->setCollisionFlags(g->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            g->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(v.pos.x, v.pos.y, v.pos.z)));
            world.addCollisionObject(g.get(), g_trigger, g_dynamic | g_kinematic);
            objects.push_back(std::move(g));
        }
        for (int i = 0; i < car_count; ++i) {
            // A box can't be offset by itself, so a compound lifts it by 0.7 m. The half sizes are
            // those of the engine's 1.8 by 1.4 by 4 m car.
            auto* cs = shape<btCompoundShape>();
            cs->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.7f, 0)),
                              shape<btBoxShape>(btVector3(0.9f, 0.7f, 2.0f)));
            car c{nullptr, loop_corners(i), 1, loop_corners(i)[0]};
            c.body = body(0, cs, btTransform(btQuaternion::getIdentity(), btVector3(c.pos.x, c.pos.y, c.pos.z)));
            // Replaces the static flag that mass 0 gave the body, and does so before the body
            // enters the world.
            c.body->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
            world.addRigidBody(c.body, g_kinematic, g_dynamic | g_trigger | g_query);
            // The cars are moved by hand and may not look busy to Bullet, so they are kept from
            // falling asleep.
            c.body->setActivationState(DISABLE_DEACTIVATION);
            cars.push_back(c);
        }
        auto* bs = shape<btCompoundShape>();
        bs->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 1.5f, 0)),
                          shape<btBoxShape>(btVector3(1.25f, 1.2f, 5.5f)));
        bus = body(12000, bs, btTransform(btQuaternion::getIdentity(), btVector3(0, 1, 0)));
        world.addRigidBody(bus, g_dynamic, g_dynamic | g_static | g_kinematic | g_trigger | g_query);
        caster = std::make_unique<platform::solid_ray_caster>(world, *bus);
        const btRaycastVehicle::btVehicleTuning tuning = platform::heavy_wheel_tuning();
        vehicle = std::make_unique<btRaycastVehicle>(tuning, bus, caster.get());
        vehicle->setCoordinateSystem(0, 1, 2);
        // The order sets the wheel numbers that step() relies on: 0 and 1 in front, 2 and 3 at the
        // back. The last argument marks the front pair as front wheels.
        for (float z : {3.0f, -3.0f})
            for (float x : {-1.05f, 1.05f})
                vehicle
                    ->addWheel(btVector3(x, 0, z), btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.45f, 0.55f, tuning,
                               z > 0)
                    .m_rollInfluence = 0.05f;
        bus->setActivationState(DISABLE_DEACTIVATION);
        world.addAction(vehicle.get());
        for (int i = 0; i < 200; ++i) step();
    }
    ~bare_world() {
        world.removeAction(vehicle.get());
        // Goes from the end because each removal shortens the array. The objects themselves are
        // freed later by the lists that own them.
        for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i)
            world.removeCollisionObject(world.getCollisionObjectArray()[i]);
    }

    // Moves the cars, drives the bus, steps the world and counts the overlaps, all of which the
    // engine's components and events do in the other world.
    void step() {
        for (auto& c : cars) {
            float left = car_speed * dt;
            // Distance left over at a corner is used on the next side: 0.1 m before the corner, a
            // car spends 0.1 of its 0.16 m getting there and 0.06 after the turn.
            while (left > 0) {
                const glm::vec3 d = c.corners[c.next] - c.pos;
                const float dist = glm::length(d);
                // As left is above zero here, dist is too, so the division is sound even when the
                // car stands exactly on its corner.
                if (dist > left) {
                    c.pos += d / dist * left;
                    break;
                }
                c.pos = c.corners[c.next];
                left -= dist;
                c.next = (c.next + 1) % c.corners.size();
            }
            c.body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(c.pos.x, c.pos.y, c.pos.z)));
        }
        // The drive of a plain raycast vehicle: engine force on the rear wheels, steering,
        // and the same rolling resistance as an impulse.
        const btVector3 v = bus->getLinearVelocity();
        const float vh = std::sqrt(v.x() * v.x() + v.z() * v.z());
        for (int i = 0; i < 4; ++i) {
            // Nothing on the front wheels; each rear wheel gets 0.5 * 9000 * 2 * 0.5 = 4500.
            vehicle->applyEngineForce(i < 2 ? 0.0f : bus_throttle * 9000.0f * 2.0f * 0.5f, i);
            vehicle->setBrake(0, i);
        }
        // 0.6 * 0.35 = 0.21 radians, about 12 degrees, on both front wheels.
        vehicle->setSteeringValue(bus_steer * 0.35f, 0);
        vehicle->setSteeringValue(bus_steer * 0.35f, 1);
        // A bus at rest has no direction to brake against, and the test avoids dividing by zero.
        // When moving, the impulse is about 28.3 against the horizontal velocity.
        if (vh > 1e-3f)
            bus->applyCentralImpulse(btVector3(-v.x() / vh, 0, -v.z() / vh) * (0.012f * 12000 * 9.81f * dt));
        // A time equal to the fixed step, with at most one substep, makes this exactly one step
        // without interpolation.
        world.stepSimulation(dt, 1, dt);
        // What a game on bare Bullet needs too: the trigger overlaps of the step.
        int n = 0;
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            // A manifold exists as soon as two bounding boxes meet; without contact points the
            // shapes don't touch.
            if (m->getNumContacts() == 0) continue;
            const bool trig0 = m->getBody0()->getInternalType() == btCollisionObject::CO_GHOST_OBJECT;
            const bool trig1 = m->getBody1()->getInternalType() == btCollisionObject::CO_GHOST_OBJECT;
            if (trig0 || trig1) ++n;
        }
        // The count is used nowhere else, and without this the compiler could drop the loop and
        // make the bare world look cheaper.
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(bus->getWorldTransform());
    }
};

void physics_step_engine(benchmark::State& state) {
    // Built before the timed loop, so setting up and settling aren't measured.
    engine_world w;
    for (auto _ : state) w.step();
    auto* bw = engine::bullet_world::of(*w.rt);
    state.counters["bodies"] = static_cast<double>(bw->body_count());
    state.counters["statics"] = static_cast<double>(bw->static_count());
    state.counters["triggers"] = static_cast<double>(bw->trigger_count());
}

void physics_step_bare(benchmark::State& state) {
    bare_world w;
    for (auto _ : state) w.step();
    state.counters["objects"] = static_cast<double>(w.world.getNumCollisionObjects());
}

// Both worlds in one run, stepped in turns, blocks of steps timed on the same clock, so
// that a busy machine weighs on both alike. The median of the blocks' ratios is the
// number that counts.
double paired_ratio = 0.0;

void physics_step_paired(benchmark::State& state) {
    engine_world e;
    bare_world b;
    // 25 steps make the blocks long enough for the clock and the switch between worlds to matter
    // little.
    constexpr int block = 25;
    std::vector<double> ratios;
    using clock = std::chrono::steady_clock;
    for (auto _ : state) {
        // The worlds take turns at going first, so neither gains from what the other leaves in the
        // cache.
        const bool engine_first = ratios.size() % 2 == 0;
        double te = 0, tb = 0;
        for (int pass = 0; pass < 2; ++pass) {
            // With engine_first the engine runs in pass 0 and the bare world in pass 1; otherwise
            // the reverse.
            const bool engine_now = (pass == 0) == engine_first;
            const auto t0 = clock::now();
            for (int i = 0; i < block; ++i) engine_now ? e.step() : b.step();
            const double t = std::chrono::duration<double>(clock::now() - t0).count();
            (engine_now ? te : tb) = t;
        }
        ratios.push_back(te / tb);
    }
    std::sort(ratios.begin(), ratios.end());
    // The middle of the sorted ratios, the upper one of the two for an even count: index 2 of 4.
    // The library may call this function several times while it settles on a count, and the last
    // call's value stays.
    paired_ratio = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
    state.counters["ratio"] = paired_ratio;
}

// The five repetitions are what make the library report a median, which the reporter below needs.
BENCHMARK(physics_step_engine)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(physics_step_bare)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(physics_step_paired)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Keeps the medians so that the ratio can be printed after the table.
class ratio_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // Keyed by the bare function name, without the suffix for repetitions, so main() can look
        // it up by the name in the code.
        for (auto& r : runs)
            if (r.aggregate_name == "median") medians[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto e = reporter.medians.find("physics_step_engine"), b = reporter.medians.find("physics_step_bare");
    // Either entry is missing when a filter on the command line left that benchmark out, and no
    // ratio is printed then.
    if (e != reporter.medians.end() && b != reporter.medians.end() && b->second > 0)
        std::printf("engine / bare Bullet, medians of separate runs: %.3f\n", e->second / b->second);
    // Still 0 if the paired benchmark didn't run. A value of 1.10 means that the engine's step
    // took a tenth longer.
    if (paired_ratio > 0)
        std::printf("engine / bare Bullet, stepped in turns (median of blocks): %.3f (goal: at most 1.25)\n",
                    paired_ratio);
    benchmark::Shutdown();
    return 0;
}
