// The orbiting camera.
#include "game/world/CameraaaRotatee.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "engine/bullet_world.h"
#include "engine/object.h"
#include "engine/runtime.h"

void CameraaaRotatee::describe(engine::type_builder<CameraaaRotatee>& t) {
    t.field("target", &CameraaaRotatee::target);
}

void CameraaaRotatee::start() {
    point = target->position();
    owner().look_at(point);
    orbit_ = owner().position();
    keep_in_front_of_walls();
}

void CameraaaRotatee::update() {
    owner().set_position(orbit_);
    owner().rotate_around(point, {0, 1, 0}, static_cast<float>(rt().frame_time()) * 20.0f * speedMod);
    orbit_ = owner().position();
    keep_in_front_of_walls();
}

void CameraaaRotatee::keep_in_front_of_walls() {
    auto* world = engine::bullet_world::of(rt());
    if (!world) return;
    // Only what stands for good (walls, not the vehicle or passing traffic), looked for
    // from a little above the centre so that the ground it stands on is not met.
    const glm::vec3 from = point + glm::vec3(0, 1, 0);
    const float margin = 0.5f;
    // Nearer than this the camera would stand in a long vehicle or look at it from a
    // hand's breadth away.
    const float closest = 8.0f;
    const auto pulled_in = [&](glm::vec3 eye) {
        const float f = world->ray_fraction(from, eye, engine::bullet_world::group_static);
        if (f >= 1.0f) return eye;
        const glm::vec3 ray = eye - from;
        const float len = glm::length(ray);
        const float keep = std::max(0.0f, f * len - margin);
        return from + ray * (len > 0 ? keep / len : 0.0f);
    };
    const float wanted_len = glm::length(orbit_ - from);
    const auto far_enough = [&](glm::vec3 eye) {
        return glm::length(eye - from) >= std::min(closest, wanted_len) - 1e-3f;
    };
    // The lowest lift, in steps, whose pulled-in eye stays far enough out; none above
    // the last step, where the camera takes the pull-in it gets.
    float wanted_lift = 0.0f;
    for (float h = 0.0f; h <= 16.0f; h += 2.0f) {
        wanted_lift = h;
        if (far_enough(pulled_in(orbit_ + glm::vec3(0, h, 0)))) break;
    }
    const float step = static_cast<float>(rt().frame_time()) * 4.0f;
    lift_ = placed_ ? lift_ + std::clamp(wanted_lift - lift_, -step, step) : wanted_lift;
    placed_ = true;
    owner().set_position(pulled_in(orbit_ + glm::vec3(0, lift_, 0)));
    // Facing the centre from wherever the camera ended up; from the orbit itself this is
    // the turn the orbit gives.
    owner().look_at(point);
}

HR_COMPONENT(CameraaaRotatee)
