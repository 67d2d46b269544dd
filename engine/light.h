// A light; it lights the scene while its object is active. A directional light (the sun)
// shines along its object's +z from far away; a spot light (a vehicle's headlights) sits
// at its object and lights a cone along +z, fading out to `range` metres. A point light
// ("point") lights all round it out to `range`; a lamp ("lamp", a street lamp) is a
// point light that comes on only as the daylight goes.
#pragma once

#include <glm/glm.hpp>
#include <string>

#include "engine/component.h"
#include "engine/type_registry.h"

namespace engine {

class light : public component {
public:
    glm::vec3 color{1.0f, 0.97f, 0.9f};
    float intensity = 1.0f;
    std::string kind = "directional";  // or "spot", "point", "lamp"
    float range = 40.0f;               // spot: metres to where its light is gone
    float spot_angle = 50.0f;          // spot: full opening of the cone, degrees
    bool spot() const { return kind == "spot"; }
    bool point() const { return kind == "point" || kind == "lamp"; }
    static void describe(type_builder<light>& t);
};

}  // namespace engine
