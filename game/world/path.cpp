// The route point.
#include "game/world/path.h"

#include "engine/object.h"

// Entry by an object tagged Player clears the marker's flag; nothing here sets it again.
void path::describe(engine::type_builder<path>& t) { t.field("m", &path::m); }

void path::trigger_entered(engine::object& other) {
    if (other.compare_tag("Player")) m->marker_active = false;
}

HR_COMPONENT(path)
