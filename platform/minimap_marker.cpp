// Minimap markers.
#include "platform/minimap_marker.h"

namespace platform {

// A marker is shown when its own flag is set, the component is live and it has not been destroyed;
// the flag and the display data are registered as fields under their own names.
bool minimap_marker::shown() const { return marker_active && active_and_enabled() && !destroyed(); }

void minimap_marker::describe(engine::type_builder<minimap_marker>& t) {
    t.field("marker_active", &minimap_marker::marker_active);
    t.field("color", &minimap_marker::color);
    t.field("label", &minimap_marker::label);
    t.field("on_the_way", &minimap_marker::on_the_way);
}

HR_COMPONENT_AS(minimap_marker, "minimap_marker")

}  // namespace platform
