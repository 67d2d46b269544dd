// Swings a camera slowly round a fixed centre, always looking at it: the garage view of
// the main menu and the end view of a level. The centre is where the target stood when
// the camera came up. A wall between the centre and the camera pulls the camera in
// front of it, so the view never shows the inside of a building; where that would put
// the camera into the vehicle itself (parked between two lorries), it rises over the
// obstacle instead.
#pragma once

#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/type_registry.h"

class CameraaaRotatee : public engine::component {
public:
    engine::object* target = nullptr;
    // Internal, not set by scenes: 0.6 gives 12 degrees a second.
    float speedMod = 0.6f;
    glm::vec3 point{0.0f};

    static void describe(engine::type_builder<CameraaaRotatee>& t);

protected:
    void start() override;
    void update() override;

private:
    // Where the orbit has the camera, before a wall pulls it in.
    glm::vec3 orbit_{0.0f};
    // How far above the orbit the camera is now, eased towards what the walls ask for.
    float lift_ = 0.0f;
    bool placed_ = false;
    void keep_in_front_of_walls();
};
