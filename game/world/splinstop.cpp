// The stop zone for spline traffic.
#include "game/world/splinstop.h"

#include "engine/object.h"

// Turns backcube entry and exit into pause and resume calls on one follower; objects with other
// tags change nothing.
void splinstop::describe(engine::type_builder<splinstop>& t) { t.field("stp", &splinstop::stp); }

void splinstop::trigger_entered(engine::object& other) {
    if (other.compare_tag("backcube")) stp->pause(0.0);
}

void splinstop::trigger_left(engine::object& other) {
    if (other.compare_tag("backcube")) stp->resume();
}

HR_COMPONENT(splinstop)
