// The minimap's and the route guidance's places on the HUD.
#include "platform/minimap_display.h"

namespace platform {

void minimap_display::describe(engine::type_builder<minimap_display>& t) { t.field("range", &minimap_display::range); }

void route_display::describe(engine::type_builder<route_display>&) {}

HR_COMPONENT_AS(minimap_display, "minimap_display")
HR_COMPONENT_AS(route_display, "route_display")

}  // namespace platform
