// The stop zone for waypoint traffic.
#include "game/world/traficstop.h"

#include "engine/object.h"

// An entering backcube sets the follower's waiting flag and zeroes its speed; a leaving one clears
// the flag and sets speed 5, whatever it was before.
void traficstop::describe(engine::type_builder<traficstop>& t) { t.field("stp", &traficstop::stp); }

void traficstop::trigger_entered(engine::object& other) {
    if (!other.compare_tag("backcube")) return;
    stp->waiting = true;
    stp->set_speed(0.0f);
}

void traficstop::trigger_left(engine::object& other) {
    if (!other.compare_tag("backcube")) return;
    stp->waiting = false;
    stp->set_speed(drive_on_speed);
}

HR_COMPONENT(traficstop)
