// A rigid body. Kinematic bodies are moved only by code and are frozen where they are:
// no velocity, no forces, still colliding and still triggering.
#pragma once

#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/type_registry.h"

namespace engine {

class rigid_body : public component {
public:
    float mass = 1.0f;
    bool kinematic = false;

    bool is_kinematic() const { return kinematic; }
    void set_kinematic(bool on) { kinematic = on; }

    static void describe(type_builder<rigid_body>& t);
};

}  // namespace engine
