// Rigid bodies.
#include "engine/rigid_body.h"

namespace engine {

void rigid_body::describe(type_builder<rigid_body>& t) {
    t.field("mass", &rigid_body::mass);
    t.field("kinematic", &rigid_body::kinematic);
}

HR_COMPONENT_AS(rigid_body, "rigid_body")

}  // namespace engine
