// Where the minimap and the route guidance are drawn on the HUD: a component on a UI
// object whose rectangle the front end fills with the map (roads from above, the route
// ahead, the shown markers and the vehicle's arrow) or with the guidance arrow and the
// distance to the next turn or stop. Only the place and the map's scale are scene data;
// north-up or heading-up is the player's choice.
#pragma once

#include "engine/component.h"
#include "engine/type_registry.h"

namespace platform {

class minimap_display : public engine::component {
public:
    float range = 240.0f;  // metres across the map
    static void describe(engine::type_builder<minimap_display>& t);
};

class route_display : public engine::component {
public:
    static void describe(engine::type_builder<route_display>& t);
};

}  // namespace platform
