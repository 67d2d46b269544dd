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
    const float f = world->ray_fraction(from, orbit_, engine::bullet_world::group_static);
    if (f >= 1.0f) return;
    const glm::vec3 ray = orbit_ - from;
    const float len = glm::length(ray);
    const float margin = 0.5f;
    const float keep = std::max(0.0f, f * len - margin);
    owner().set_position(from + ray * (len > 0 ? keep / len : 0.0f));
}

HR_COMPONENT(CameraaaRotatee)
