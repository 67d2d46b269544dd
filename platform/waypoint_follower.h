// A traffic mover that drives its object from waypoint to waypoint at a steady speed in
// game time (it moves in the physics step, so a paused game holds it). A traffic car is a
// kinematic rigid body with colliders; the physics world follows the object. While
// `waiting` is set the mover holds where it is; stop zones set it and change the speed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/type_registry.h"

namespace platform {

class waypoint_follower : public engine::component {
public:
    std::vector<engine::object*> waypoints;
    float speed = 5.0f;  // units per second
    bool loop = true;    // back to the first waypoint after the last; else stop there
    bool waiting = false;
    bool face_travel = true;  // turn the object's +z toward where it goes

    void set_speed(float s) { speed = s; }
    // Heads for the first waypoint again, also after a run without `loop` has finished.
    void restart() {
        next_ = 0;
        finished_ = false;
    }
    // The waypoint it is heading for.
    std::size_t target_index() const { return next_; }
    bool finished() const { return finished_; }
    bool moving() const { return !waiting && !finished_ && speed > 0.0f && !waypoints.empty(); }

    static void describe(engine::type_builder<waypoint_follower>& t);

protected:
    void physics_step() override;

private:
    glm::vec3 target_of(std::size_t i);

    std::size_t next_ = 0;
    bool finished_ = false;
    // The world position of the waypoint last read, until that waypoint moves.
    std::size_t cached_index_ = static_cast<std::size_t>(-1);
    std::uint64_t cached_revision_ = 0;
    glm::vec3 cached_position_{0.0f};
};

}  // namespace platform
