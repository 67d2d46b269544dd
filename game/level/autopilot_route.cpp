// The autopilot's route components, registered so that level scenes can carry them.
#include "game/level/autopilot_route.h"

void autopilot_route::describe(engine::type_builder<autopilot_route>& t) {
    t.field("points", &autopilot_route::points);
    t.field("speed", &autopilot_route::speed);
}

void autopilot_point::describe(engine::type_builder<autopilot_point>& t) {
    t.field("speed", &autopilot_point::speed);
    t.field("reverse", &autopilot_point::reverse);
    t.field("hold_while", &autopilot_point::hold_while).optional();
}

HR_COMPONENT(autopilot_route)
HR_COMPONENT(autopilot_point)
