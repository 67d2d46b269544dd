// The orbiting camera.
#include "game/world/CameraaaRotatee.h"

#include "engine/object.h"
#include "engine/runtime.h"

void CameraaaRotatee::describe(engine::type_builder<CameraaaRotatee>& t) {
    t.field("target", &CameraaaRotatee::target);
}

void CameraaaRotatee::start() {
    point = target->position();
    owner().look_at(point);
}

void CameraaaRotatee::update() {
    owner().rotate_around(point, {0, 1, 0}, static_cast<float>(rt().frame_time()) * 20.0f * speedMod);
}

HR_COMPONENT(CameraaaRotatee)
