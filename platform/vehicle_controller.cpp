// The heavy vehicle on Bullet's raycast vehicle: wheels, gearbox, drive and brake forces,
// resistance and the engine sound.
#include "platform/vehicle_controller.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/bullet_world.h"
#include "engine/object.h"
#include "platform/raycast_wheels.h"
#include "platform/steering_law.h"
#include "platform/vehicle_build.h"

namespace platform {

namespace {

// Drive force per unit of torque in each gear, and engine revs per m/s of road speed:
// the lowest gear runs up to about 15 km/h before it shifts, the top one to about 80.
constexpr std::array<float, vehicle_controller::gear_count> gear_force{2.0f, 1.4f, 1.0f, 0.75f, 0.58f, 0.45f};
// Revs per m/s for a gear of force 1. The top gear's 0.45 makes it 108, so 20 m/s turns the engine
// at 2160.
constexpr float rpm_per_force = 240.0f;
// 9.5 km/h in m/s, about 2.64; from this speed on drive gives no more force in reverse.
constexpr float reverse_top_speed = 9.5f / 3.6f;
// Seconds after a gear change in which no other may follow.
constexpr float shift_pause = 0.5f;
// Below this (m/s) the vehicle counts as standing.
constexpr float standstill = 0.5f;
constexpr float gravity = 9.81f;
// m/s² of braking when the vehicle is nearly still and no pedal is pressed.
constexpr float hold_deceleration = 3.0f;
constexpr float rolling_resistance = 0.012f;
// A share of the weight, like rolling_resistance; it counts only while the engine runs and nothing
// drives.
constexpr float engine_braking = 0.015f;
constexpr float air_drag = 3.8f;    // N per (m/s)^2: half the air density times drag area
// About 69 degrees per second, so a lock of 38 degrees takes a little over half a second from the
// centre.
constexpr float steer_rate = 1.2f;  // rad/s

// NaN and both infinities become 0, so a broken input counts as a released pedal and never reaches
// the forces.
float clamp01(float v) { return std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f); }

}  // namespace

// The native side, rebuilt whenever the rigid body gets a new native body.
struct vehicle_controller::rig : btActionInterface {
    rig(vehicle_controller& o, engine::rigid_body& b) : owner(o), rb(b), generation(b.native_generation()) {
        btRigidBody& chassis = *b.native();
        caster = std::make_unique<solid_ray_caster>(b.world()->dynamics(), chassis);
        const btRaycastVehicle::btVehicleTuning tuning = heavy_wheel_tuning();
        vehicle = std::make_unique<btRaycastVehicle>(tuning, &chassis, caster.get());
        // Right is x, up is y and forward is z, which is why drive reads column 2 of the chassis
        // basis as the nose direction.
        vehicle->setCoordinateSystem(0, 1, 2);
        const int axle_count = std::clamp(o.axles, 2, 3);
        const float half_base = 0.5f * o.wheelbase;
        std::vector<float> axle_z{half_base, -half_base};
        // The third axle makes a rear pair 1.4 m apart around the place of the single one: a
        // wheelbase of 6 gives 3, -2.3 and -3.7.
        if (axle_count == 3) axle_z = {half_base, -half_base + 0.7f, -half_base - 0.7f};
        for (std::size_t a = 0; a < axle_z.size(); ++a)
            for (float side : {-1.0f, 1.0f}) {
                // The order matters: front axle first, and on each axle the -x side before the +x
                // side. drive steers wheels 0 and 1 and powers the others, and wheel_meshes are
                // matched by the same index.
                btWheelInfo& w = vehicle->addWheel(btVector3(side * 0.5f * o.track, o.connection_height, axle_z[a]),
                                                   btVector3(0, -1, 0), btVector3(-1, 0, 0), o.suspension_rest,
                                                   o.wheel_radius, tuning, a == 0);
                // A low value lets little of the sideways tyre force roll the body, so a tall
                // vehicle leans less in a bend.
                w.m_rollInfluence = 0.05f;
            }
        // Bullet puts resting bodies to sleep, and a sleeping chassis would not answer the
        // throttle.
        chassis.setActivationState(DISABLE_DEACTIVATION);
    }

    void updateAction(btCollisionWorld* world, btScalar dt) override {
        // Forces, brakes and steering must be set before the vehicle's own update, which applies
        // them in this same step.
        owner.drive(static_cast<float>(dt));
        vehicle->updateAction(world, dt);
    }
    void debugDraw(btIDebugDraw*) override {}

    vehicle_controller& owner;
    engine::rigid_body& rb;
    // The body's number at the time of building; physics_step compares it to notice that the
    // native body was replaced.
    std::uint64_t generation;
    std::unique_ptr<solid_ray_caster> caster;
    // Declared after caster so that it is destroyed first, as it holds a plain pointer to it.
    std::unique_ptr<btRaycastVehicle> vehicle;
};

// Both are defined here, where rig is a complete type, because destroying rig_ needs its full
// definition.
vehicle_controller::vehicle_controller() = default;
vehicle_controller::~vehicle_controller() = default;

engine::rigid_body* vehicle_controller::body() const { return owner().get_component<engine::rigid_body>(); }

int vehicle_controller::wheel_count() const { return rig_ ? rig_->vehicle->getNumWheels() : 0; }

float vehicle_controller::forward_speed() const {
    auto* rb = body();
    if (!rb) return 0.0f;
    // The velocity's part along the nose: negative when rolling backward, near 0 when sliding
    // sideways.
    return glm::dot(rb->velocity(), owner().rotation() * glm::vec3(0, 0, 1));
}

float vehicle_controller::speed_kmh() const {
    // A pinned speed changes what is reported, not the motion: drive reads the chassis velocity
    // itself.
    if (pinned_speed_) return *pinned_speed_;
    auto* rb = body();
    if (!rb) return 0.0f;
    const glm::vec3 v = rb->velocity();
    return std::sqrt(v.x * v.x + v.z * v.z) * 3.6f;
}

int vehicle_controller::current_gear() const { return pinned_gear_ ? *pinned_gear_ : gear_; }

bool vehicle_controller::reversing() const {
    const float v = forward_speed();
    // Rolling backward faster than standstill counts as reversing even without permission. Below
    // that it takes the permission, with either reverse mode on or the brake held.
    if (v < -standstill) return true;
    return reverse_allowed && (reverse_mode_ || (clamp01(brake) > 0.0f && std::fabs(v) < standstill));
}

float vehicle_controller::steer_limit_degrees() const {
    const float lock = glm::radians(max_steer_degrees);
    if (!steering_help) return max_steer_degrees;
    auto* rb = body();
    const glm::vec3 v = rb ? rb->velocity() : glm::vec3(0);
    const float v_h = std::sqrt(v.x * v.x + v.z * v.z);
    // The same limit that drive steers by. With a 6 m wheelbase and 0.3 g, 20 m/s leaves about 2.5
    // degrees.
    return glm::degrees(steer_limit(lock, wheelbase, lateral_g * gravity, v_h));
}

float vehicle_controller::steer_angle_degrees() const { return glm::degrees(steer_angle_); }

float vehicle_controller::engine_pitch() const {
    // Idle revs give min_pitch and max_rpm gives max_pitch, in a straight line between; the clamp
    // holds the ends for revs outside that range.
    const float t = std::clamp((engine_rpm() - idle_rpm) / (max_rpm - idle_rpm), 0.0f, 1.0f);
    return min_pitch + (max_pitch - min_pitch) * t;
}

float vehicle_controller::engine_volume() const {
    if (!engine_running) return 0.0f;
    const float t = std::clamp((rpm_ - idle_rpm) / (max_rpm - idle_rpm), 0.0f, 1.0f);
    return min_volume + (max_volume - min_volume) * t;
}

void vehicle_controller::drop_rig() {
    if (!rig_) return;
    // Another action set on the body since then is left alone. The body must let go of the rig
    // before the reset, or it would keep a pointer to a freed object.
    if (rig_->rb.action() == rig_.get()) rig_->rb.set_action(nullptr);
    rig_.reset();
}

void vehicle_controller::on_disable() { drop_rig(); }

// The build of the first active body under the vehicle that carries one; true when it
// changed the wheels, so the rig must be made again.
bool vehicle_controller::take_build() {
    const vehicle_build* found = nullptr;
    for (auto& child : owner().children()) {
        if (!child->active_self() || child->destroyed()) continue;
        if (auto* b = child->get_component<vehicle_build>(); b && b->enabled()) {
            found = b;
            break;
        }
    }
    // With no build found the present values stay. The same build is not read twice, so changing
    // its fields later has no effect until another body has been chosen in between.
    if (!found || found == build_) return false;
    build_ = found;
    // Compared before the copies below overwrite the old values. Of the copied fields only these
    // three shape the wheels in the rig's constructor; the others need no new rig.
    const bool wheels = axles != found->axles || wheelbase != found->wheelbase || track != found->track;
    axles = found->axles;
    wheelbase = found->wheelbase;
    track = found->track;
    max_steer_degrees = found->max_steer_degrees;
    lateral_g = found->lateral_g;
    steer_seconds = found->steer_seconds;
    brake_deceleration = found->brake_deceleration;
    reverse_gear = found->reverse_gear;
    if (auto* rb = body(); rb && found->mass > 0.0f) rb->mass = found->mass;
    return wheels;
}

void vehicle_controller::physics_step() {
    auto* rb = body();
    // Without a live native body there is nothing to drive. Clearing placed_ keeps the first
    // position after the return from counting as a relocation.
    if (!rb || !rb->native() || !rb->world() || !rb->active_and_enabled()) {
        drop_rig();
        placed_ = false;
        return;
    }
    // Comes before the rig is made below, so that the new one is built from the new wheel layout.
    if (take_build()) drop_rig();
    // No heavy vehicle covers this in one step.
    const glm::vec3 place = owner().position();
    if (placed_ && glm::length(place - last_place_) > 8.0f) {
        ++relocations_;
        // Put down on the new place: a fall (off the edge of the world, say) would carry
        // it through the ground there. The speed on the road is kept.
        const glm::vec3 v = rb->velocity();
        rb->set_velocity({v.x, 0.0f, v.z});
    }
    last_place_ = place;
    placed_ = true;
    // The rig refers to one rigid body and its native chassis, so it can't be kept when either is
    // replaced.
    if (rig_ && (&rig_->rb != rb || rig_->generation != rb->native_generation())) drop_rig();
    if (!rig_) {
        rig_ = std::make_unique<rig>(*this, *rb);
        // From here on the physics step calls the rig's updateAction, and through it drive.
        rb->set_action(rig_.get());
    }
}

// Runs inside the physics step, after every component's physics step, so it sees the
// inputs of this step. Forces go in as impulses: Bullet clears plain forces before the
// next step would use them.
void vehicle_controller::drive(float dt) {
    btRaycastVehicle& v = *rig_->vehicle;
    btRigidBody& chassis = *v.getRigidBody();
    const btVector3 vel = chassis.getLinearVelocity();
    const btVector3 fwd = chassis.getWorldTransform().getBasis().getColumn(2);
    const float v_fwd = vel.dot(fwd);
    const float v_h = std::sqrt(vel.x() * vel.x() + vel.z() * vel.z());
    const float thr = clamp01(throttle);
    const float brk = clamp01(brake);

    // Into reverse from a standstill with the brake held; out of it only when the
    // permission goes, so that throttle in reverse brakes and holds rather than driving
    // the other way.
    const bool start_reverse = !reverse_mode_ && brk > 0.0f && thr == 0.0f && std::fabs(v_fwd) < standstill;
    // Once on, the mode outlasts the release of the brake and lasts until reverse_allowed goes
    // false.
    reverse_mode_ = reverse_allowed && (start_reverse || reverse_mode_);

    // In reverse the pedals swap: a brake of 0.6 becomes a drive of -0.6, and a throttle of 0.3
    // becomes a brake of 0.3.
    float drive_in = reverse_mode_ ? -brk : thr;
    float brake_in = reverse_mode_ ? thr : brk;
    // Driving against the motion brakes first.
    if ((drive_in > 0.0f && v_fwd < -standstill) || (drive_in < 0.0f && v_fwd > standstill)) {
        // A throttle of 0.8 while rolling back at 2 m/s brakes with 0.8 and drives only once the
        // speed is down to 0.5 m/s.
        brake_in = std::max(brake_in, std::fabs(drive_in));
        drive_in = 0.0f;
    }

    // Gearbox.
    const bool backward = reverse_mode_ || v_fwd < -standstill;
    shift_wait_ = std::max(0.0f, shift_wait_ - dt);
    if (backward) {
        // Forward driving so starts again in the lowest gear. The reverse force below takes
        // reverse_gear in place of gear_force.
        gear_ = 0;
    } else if (shift_wait_ <= 0.0f) {
        // One gear at most per pause. The shift from first to second drops the revs the most, to
        // 0.7 of their value (2400 to 1680 at 5 m/s), so shift_down_rpm must lie below 0.7 of
        // shift_up_rpm or the two gears would keep swapping.
        const float revs = std::fabs(v_fwd) * rpm_per_force * gear_force[gear_];
        if (revs > shift_up_rpm && gear_ + 1 < gear_count) {
            ++gear_;
            shift_wait_ = shift_pause;
        } else if (revs < shift_down_rpm && gear_ > 0) {
            --gear_;
            shift_wait_ = shift_pause;
        }
    }
    // Worked out anew because the gear may just have changed.
    const float road_rpm = std::fabs(v_fwd) * rpm_per_force * gear_force[gear_];
    // At rest the pedal alone lifts the revs, by up to 300 above idle; on the move the road speed
    // takes over once it asks for more.
    rpm_ = std::max(road_rpm, idle_rpm + std::fabs(drive_in) * 300.0f);

    float force = 0.0f;
    // Any braking cuts the drive, so the two never work against each other.
    if (engine_running && drive_in != 0.0f && brake_in <= 0.0f) {
        const float t = torque * (turbo ? turbo_factor : 1.0f);
        // Each direction has its own cut-off: max_rpm in the present gear going forward,
        // reverse_top_speed going back. The reverse force comes out negative because drive_in is.
        if (drive_in > 0.0f)
            force = road_rpm < max_rpm ? drive_in * t * gear_force[gear_] : 0.0f;
        else
            force = -v_fwd < reverse_top_speed ? drive_in * t * reverse_gear : 0.0f;
    }

    // Taken from the chassis, so the forces fit the mass Bullet simulates; an immovable body gives
    // 0, and with it no brake or resistance.
    const float mass = chassis.getInvMass() > 0 ? 1.0f / chassis.getInvMass() : 0.0f;
    // Keeps a vehicle left alone from creeping: 3 m/s² matches the pull of a slope of about 17
    // degrees.
    const bool hold = drive_in == 0.0f && brake_in <= 0.0f && std::fabs(v_fwd) < 0.3f;
    const float brake_total = brake_in > 0.0f ? brake_in * brake_deceleration * mass
                              : hold          ? hold_deceleration * mass
                                              : 0.0f;

    const int n = v.getNumWheels();
    // 2 of 4 wheels or 4 of 6; the rig makes at least two axles, so the division below is never by
    // zero.
    const int driven = n - 2;  // every axle behind the front one
    for (int i = 0; i < n; ++i) {
        const bool front = i < 2;
        v.applyEngineForce(front ? 0.0f : force / driven, i);
        // Bullet takes the brake as an impulse per step but the engine force as a force, hence dt
        // here only. 12000 kg at 6.5 m/s² is 78000 N, 19500 N on each of 4 wheels, or 390 for a
        // step of 0.02 s.
        v.setBrake(brake_total / n * dt, i);
    }

    const float lock = glm::radians(max_steer_degrees);
    const float max_angle = steering_help ? steer_limit(lock, wheelbase, lateral_g * gravity, v_h) : lock;
    const float target = std::clamp(std::isfinite(steer) ? steer : 0.0f, -1.0f, 1.0f) * max_angle;
    // Turns toward the target by at most 0.024 rad (1.4 degrees) in a step of 0.02 s, so a jump in
    // the input or in the limit doesn't snap the wheels.
    steer_angle_ += std::clamp(target - steer_angle_, -steer_rate * dt, steer_rate * dt);
    v.setSteeringValue(steer_angle_, 0);
    v.setSteeringValue(steer_angle_, 1);

    // Rolling resistance, engine braking and air drag, against the horizontal motion and
    // never past a standstill.
    if (v_h > 1e-3f && mass > 0.0f) {
        // For 12000 kg at 20 m/s this is about 1413 N of rolling resistance and 1520 N of air
        // drag.
        float resist = rolling_resistance * mass * gravity + air_drag * v_h * v_h;
        if (engine_running && drive_in == 0.0f) resist += engine_braking * mass * gravity;
        // mass * v_h is the whole horizontal momentum; a larger impulse would push the vehicle
        // backward.
        const float impulse = std::min(resist * dt, mass * v_h);
        chassis.applyCentralImpulse(btVector3(-vel.x() / v_h, 0, -vel.z() / v_h) * impulse);
    }
}

void vehicle_controller::update() {
    if (air_brake_source) {
        const float kmh = speed_kmh();
        const bool braking = clamp01(brake) > 0.0f && !reversing();
        if (!braking) {
            braking_to_rest_ = false;
        } else if (kmh > air_brake_from_kmh) {
            // Only braking from above air_brake_from_kmh arms the sound. Letting go of the brake
            // disarms it, so tapping the pedal at rest stays silent.
            braking_to_rest_ = true;
        } else if (braking_to_rest_ && kmh < standstill * 3.6f) {
            // Cleared along with the play, so that one stop gives one sound and not one every
            // frame.
            braking_to_rest_ = false;
            air_brake_source->play();
        }
    }
    if (rig_)
        for (std::size_t i = 0; i < wheel_meshes.size() && static_cast<int>(i) < rig_->vehicle->getNumWheels(); ++i) {
            // Empty entries are allowed, and meshes beyond the number of wheels stay untouched.
            if (!wheel_meshes[i]) continue;
            const btTransform& t = rig_->vehicle->getWheelInfo(static_cast<int>(i)).m_worldTransform;
            const btVector3 p = t.getOrigin();
            const btQuaternion q = t.getRotation();
            wheel_meshes[i]->set_position({p.x(), p.y(), p.z()});
            // glm's constructor takes w first.
            wheel_meshes[i]->set_rotation(glm::quat(q.w(), q.x(), q.y(), q.z()));
        }
    if (brake_lamps) {
        const bool lit = std::isfinite(brake) && brake > 0.05f;
        // Switched only on a change, not every frame.
        if (lit != brake_lamps->active_self()) brake_lamps->set_active(lit);
    }
    // The steps above also serve vehicles without an engine sound; work that has nothing to do
    // with it belongs before this return.
    if (!engine_source) return;
    if (!engine_running) {
        if (engine_source->playing()) engine_source->stop();
        return;
    }
    const float t = std::clamp((rpm_ - idle_rpm) / (max_rpm - idle_rpm), 0.0f, 1.0f);
    // The idle clip serves the lower half of the rev range and the high clip the upper; if one is
    // missing the other serves both. With neither, want is null and nothing is started.
    engine::audio_clip* want = (t < 0.5f && idle_clip) || !high_clip ? idle_clip : high_clip;
    // A running engine changes clip without a new play, so that a player whose two clips
    // share their layers goes on mixing them instead of starting again.
    if (want && !engine_source->playing()) {
        engine_source->clip = want;
        engine_source->play();
    } else if (want) {
        engine_source->clip = want;
    }
    engine_source->pitch = engine_pitch();
    engine_source->volume = engine_volume();
    // The place in the rev range, 0 at idle and 1 at max_rpm, for a source that mixes layers.
    engine_source->layer_position = t;
}

// Optional fields are those that may stay unset; update checks each before using it, and a new
// optional reference needs the same check.
void vehicle_controller::describe(engine::type_builder<vehicle_controller>& t) {
    t.field("engine_running", &vehicle_controller::engine_running);
    t.field("torque", &vehicle_controller::torque);
    t.field("reverse_allowed", &vehicle_controller::reverse_allowed);
    t.field("turbo", &vehicle_controller::turbo);
    t.field("min_pitch", &vehicle_controller::min_pitch);
    t.field("max_pitch", &vehicle_controller::max_pitch);
    t.field("min_volume", &vehicle_controller::min_volume);
    t.field("max_volume", &vehicle_controller::max_volume);
    t.field("idle_clip", &vehicle_controller::idle_clip).optional();
    t.field("high_clip", &vehicle_controller::high_clip).optional();
    t.field("air_brake_source", &vehicle_controller::air_brake_source).optional();
    t.field("air_brake_from_kmh", &vehicle_controller::air_brake_from_kmh);
    t.field("engine_source", &vehicle_controller::engine_source).optional();
    t.field("steer", &vehicle_controller::steer);
    t.field("throttle", &vehicle_controller::throttle);
    t.field("brake", &vehicle_controller::brake);
    t.field("axles", &vehicle_controller::axles);
    t.field("wheelbase", &vehicle_controller::wheelbase);
    t.field("track", &vehicle_controller::track);
    t.field("wheel_radius", &vehicle_controller::wheel_radius);
    t.field("suspension_rest", &vehicle_controller::suspension_rest);
    t.field("connection_height", &vehicle_controller::connection_height);
    t.field("max_steer_degrees", &vehicle_controller::max_steer_degrees);
    t.field("lateral_g", &vehicle_controller::lateral_g);
    t.field("steer_seconds", &vehicle_controller::steer_seconds);
    t.field("brake_deceleration", &vehicle_controller::brake_deceleration);
    t.field("reverse_gear", &vehicle_controller::reverse_gear);
    t.field("steering_help", &vehicle_controller::steering_help);
    t.field("turbo_factor", &vehicle_controller::turbo_factor);
    t.field("wheel_meshes", &vehicle_controller::wheel_meshes).optional();
    t.field("brake_lamps", &vehicle_controller::brake_lamps).optional();
}

HR_COMPONENT_AS(vehicle_controller, "vehicle_controller")

}  // namespace platform
