// Lights.
#include "engine/light.h"

namespace engine {

void light::describe(type_builder<light>& t) {
    t.field("color", &light::color);
    t.field("intensity", &light::intensity);
}

HR_COMPONENT_AS(light, "light")

}  // namespace engine
