// A point of interest on the minimap (a route point, the next stop). The minimap shows
// the markers whose flag is set and whose object is active (see minimap_view).
#pragma once

#include <glm/glm.hpp>
#include <string>

#include "engine/component.h"
#include "engine/type_registry.h"

namespace platform {

class minimap_marker : public engine::component {
public:
    bool marker_active = true;
    glm::vec3 color{1.0f, 0.8f, 0.1f};
    std::string label;
    // Something the route guidance names when the route passes it (a toll booth, the
    // stop, the bay), not only a dot on the map.
    bool on_the_way = false;

    // Set and live (enabled, object active).
    bool shown() const;

    static void describe(engine::type_builder<minimap_marker>& t);
};

}  // namespace platform
