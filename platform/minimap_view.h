// The minimap as plain data: the shown markers and the player's vehicle, seen from
// above in world x/z. The desktop client draws it in a corner of the screen.
#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/minimap_marker.h"

namespace engine {
class runtime;
}

namespace platform {

struct minimap_entry {
    const minimap_marker* marker;
    glm::vec2 xz;  // world x and z
    glm::vec3 color;
    std::string label;
};

class minimap_view {
public:
    explicit minimap_view(const engine::runtime& rt) : rt_(rt) {}
    // The shown markers, in scene order.
    std::vector<minimap_entry> markers() const;
    // World x/z of the player's vehicle (the first live vehicle controller), if any.
    std::optional<glm::vec2> vehicle() const;
    // Heading of the vehicle in degrees clockwise from +z, seen from above.
    std::optional<float> vehicle_heading() const;

private:
    const engine::runtime& rt_;
};

}  // namespace platform
