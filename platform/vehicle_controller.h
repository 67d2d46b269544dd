// The player's heavy vehicle: a Bullet raycast vehicle on the rigid body of the same
// object, with an automatic six-speed gearbox, engine torque, turbo, a reverse permission
// and the engine sound's pitch and volume. Front ends and the on-screen pedals set the
// plain inputs `steer`, `throttle` and `brake`; the cab switches the engine and reverse.
//
// Frame of the vehicle: +z forward, +y up, +x right; the rigid body's origin is its
// centre of mass, so scenes put the chassis collider above it (on a child or through
// `center`) to keep the bus upright in turns. The wheels hang below the origin at
// `connection_height`, `wheelbase` apart front to back and `track` apart side to side;
// with three axles the rear one is doubled.
//
// Torque is in game units: the drive force at the wheels in the lowest gear is twice
// the torque in newtons, less in the higher gears. About 5000 keeps a 12-tonne bus
// gentle; 9000 makes it lively.
//
// Driving backward: while `reverse_allowed` is set, holding the brake at a standstill
// drives backward (the gear index stays 0); throttle then brakes to a standstill and
// holds there while the permission stands. Without the permission the brake only brakes.
//
// Steering: `steer` asks for a share of the largest angle at the present speed, which is
// full lock at a crawl and falls with speed so that a full input pulls `lateral_g`
// sideways (with `steering_help` off it stays at full lock). How fast the input itself
// moves is the front end's business (steering_law.h). A body under the vehicle object
// with a vehicle_build gives the weight, wheels, steering and brakes of that body.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/assets.h"
#include "engine/audio_source.h"
#include "engine/component.h"
#include "engine/rigid_body.h"
#include "engine/type_registry.h"

namespace platform {

class vehicle_controller : public engine::component {
public:
    // ---- switched by the cab ------------------------------------------------------------
    bool engine_running = false;
    float torque = 9000.0f;
    bool reverse_allowed = false;
    bool turbo = false;
    float min_pitch = 0.8f;
    float max_pitch = 1.8f;
    float min_volume = 0.4f;
    float max_volume = 1.0f;
    engine::audio_clip* idle_clip = nullptr;
    engine::audio_clip* high_clip = nullptr;
    // Plays the engine clips when set: the idle clip in the lower half of the rev range,
    // the high clip above it; its layer position follows the revs (0 idle .. 1 the top).
    engine::audio_source* engine_source = nullptr;
    // Plays once when the vehicle comes to rest under the brake from above
    // `air_brake_from_kmh`: the air brakes' release.
    engine::audio_source* air_brake_source = nullptr;
    float air_brake_from_kmh = 5.0f;

    // ---- inputs ---------------------------------------------------------------------------
    float steer = 0.0f;     // -1 full left .. 1 full right
    float throttle = 0.0f;  // 0..1
    float brake = 0.0f;     // 0..1

    // ---- build ----------------------------------------------------------------------------
    std::int32_t axles = 2;
    float wheelbase = 6.0f;
    float track = 2.1f;
    float wheel_radius = 0.55f;
    float suspension_rest = 0.45f;
    float connection_height = 0.0f;
    float max_steer_degrees = 38.0f;
    float lateral_g = 0.3f;
    // Keys and buttons: seconds from the centre to full lock at a crawl, for front ends.
    float steer_seconds = 1.5f;
    float brake_deceleration = 6.5f;  // m/s² at full brake
    float reverse_gear = 1.6f;        // drive force per unit of torque in reverse
    bool steering_help = true;
    float turbo_factor = 1.5f;
    // Objects drawn as the wheels, in wheel order (front left, front right, rear left,
    // rear right, ...); placed at the wheels every frame.
    std::vector<engine::object*> wheel_meshes;
    // Active while the brake is held: the lit brake lamps.
    engine::object* brake_lamps = nullptr;

    static constexpr int gear_count = 6;
    static constexpr float idle_rpm = 700.0f;
    static constexpr float shift_up_rpm = 2000.0f;
    static constexpr float shift_down_rpm = 1000.0f;
    static constexpr float max_rpm = 2500.0f;

    vehicle_controller();
    ~vehicle_controller() override;

    // Horizontal speed of the body, never negative (the pinned value while pinned).
    float speed_kmh() const;
    // Signed speed along the vehicle's forward axis, m/s.
    float forward_speed() const;
    // 0 the lowest gear (also while driving backward) .. 5 (the pinned value while pinned).
    int current_gear() const;
    // The front wheels' steering angle in radians, positive to the right.
    float steer_angle() const { return steer_angle_; }
    // 0 with the engine off.
    float engine_rpm() const { return engine_running ? rpm_ : 0.0f; }
    // Between the limits as the revs go from idle to the top: min at idle, max at the top,
    // whichever of the two is larger.
    float engine_pitch() const;
    float engine_volume() const;  // 0 with the engine off
    // Driving backward, or about to: moving backward, or the brake held at a standstill
    // with the reverse permission.
    bool reversing() const;
    int wheel_count() const;
    // Times the vehicle was put somewhere by code (a relocation, a respawn) since it
    // entered the world: a jump between two physics steps that no driving covers.
    int relocations() const { return relocations_; }
    // The largest road-wheel angle at the present speed, degrees.
    float steer_limit_degrees() const;
    // The front wheels' angle now, degrees (positive to the right).
    float steer_angle_degrees() const;
    engine::rigid_body* body() const;

    // Test pins for the scenario runner.
    void pin_speed(std::optional<float> kmh) { pinned_speed_ = kmh; }
    void pin_gear(std::optional<int> gear) { pinned_gear_ = gear; }
    std::optional<float> pinned_speed() const { return pinned_speed_; }
    std::optional<int> pinned_gear() const { return pinned_gear_; }

    static void describe(engine::type_builder<vehicle_controller>& t);

protected:
    void on_disable() override;
    void physics_step() override;
    void update() override;

private:
    struct rig;
    friend struct rig;
    void drive(float dt);
    void drop_rig();
    bool take_build();

    std::unique_ptr<rig> rig_;
    int gear_ = 0;
    float rpm_ = idle_rpm;
    float shift_wait_ = 0.0f;
    float steer_angle_ = 0.0f;
    bool reverse_mode_ = false;
    bool braking_to_rest_ = false;
    const engine::component* build_ = nullptr;  // the vehicle_build taken, if any
    int relocations_ = 0;
    bool placed_ = false;  // last_place_ holds the place at the last physics step
    glm::vec3 last_place_{0.0f};
    std::optional<float> pinned_speed_;
    std::optional<int> pinned_gear_;
};

}  // namespace platform
