// The outside camera of a heavy vehicle: it follows behind and above the vehicle with a
// smoothed lag, looks a little into turns, can be swung round the vehicle by the player
// (it drifts back behind once let go), and is pulled in along a sphere sweep from the
// vehicle whenever scenery stands between them, so it never ends up inside a building
// or behind a wall. The object it sits on is the camera; its place is set every frame.
#pragma once

#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/type_registry.h"

namespace platform {

class follow_camera : public engine::component {
public:
    engine::object* target = nullptr;  // the vehicle
    float distance = 17.0f;            // behind the vehicle's centre, m
    float height = 6.0f;               // above it, m
    float look_height = 2.0f;          // the point looked at, above the vehicle's centre
    // Seconds the camera takes to make up most (63%) of a change; 0 follows rigidly.
    float smoothing = 0.35f;
    // Degrees the view turns ahead per degree a second of the vehicle's yaw rate.
    float turn_lead = 0.35f;
    float radius = 0.5f;  // the camera's sphere for the scenery test

    // The player swinging the camera round: degrees to the right and up, added to the
    // present swing; `held` true while the drag or stick goes on.
    void orbit(float yaw_degrees, float pitch_degrees);
    void release() { held_ = false; }
    float swing_yaw() const { return swing_yaw_; }
    // How far from the look point the camera is now, after the scenery pulled it in.
    float reach() const { return reach_; }

    static void describe(engine::type_builder<follow_camera>& t);

protected:
    void on_enable() override { fresh_ = true; }
    void update() override;

private:
    // The free way out from `from` toward `to`, shortened by the first scenery hit.
    glm::vec3 clear_to(glm::vec3 from, glm::vec3 to) const;

    bool fresh_ = true;
    bool held_ = false;
    float yaw_ = 0.0f;   // smoothed heading of the view, degrees
    float lead_ = 0.0f;  // smoothed look into the turn, degrees
    float last_heading_ = 0.0f;
    float swing_yaw_ = 0.0f, swing_pitch_ = 0.0f;
    float reach_ = 0.0f;
    glm::vec3 at_{0.0f};
};

}  // namespace platform
