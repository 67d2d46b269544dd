// A traffic mover on a smooth path: a Catmull-Rom curve through its points, travelled
// at `speed` units per second of game time from the first point on. It can be paused for
// a while or until resumed; stop zones pause it with no time limit.
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/type_registry.h"

namespace platform {

class spline_follower : public engine::component {
public:
    std::vector<engine::object*> points;
    float speed = 5.0f;
    bool loop = true;  // the curve closes from the last point back to the first
    bool face_travel = true;

    // Holds for `seconds` of game time; 0 holds until resume(). Pausing again replaces
    // the earlier pause.
    void pause(double seconds);
    void resume() { paused_ = false; }
    bool paused() const { return paused_; }
    bool finished() const { return finished_; }
    bool moving() const { return !paused_ && !finished_ && speed > 0.0f && points.size() >= 2; }
    void set_speed(float s) { speed = s; }

    // The point of the curve at parameter t (0..1) of a segment (from point i to i+1).
    glm::vec3 curve_point(int segment, float t) const;
    int segment() const { return segment_; }

    static void describe(engine::type_builder<spline_follower>& t);

protected:
    void start() override;
    void physics_step() override;

private:
    glm::vec3 control(int i) const;
    glm::vec3 curve_tangent(int segment, float t) const;
    int segment_count() const;

    int segment_ = 0;
    float t_ = 0.0f;
    bool paused_ = false;
    double resume_at_ = -1.0;  // game time; negative while paused until resumed
    bool finished_ = false;
};

}  // namespace platform
