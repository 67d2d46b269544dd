// Lights.
#include "engine/light.h"

namespace engine {

void light::describe(type_builder<light>& t) {
    t.field("color", &light::color);
    t.field("intensity", &light::intensity);
    // Plain text, compared word for word by spot() and point(); any other word matches neither.
    t.field("kind", &light::kind);
    t.field("range", &light::range);
    t.field("spot_angle", &light::spot_angle);
}

HR_COMPONENT_AS(light, "light")

}  // namespace engine
