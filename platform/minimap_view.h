// The minimap as plain data: the shown roads and markers and the player's vehicle, seen
// from above in world x/z. The desktop client draws it in a corner of the screen.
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
    bool on_the_way;  // the route guidance names it when the route passes it
};

// A road mesh seen from above: a rectangle `half` (x across, y along) about `centre`,
// turned `heading` degrees clockwise from +z.
struct minimap_road {
    glm::vec2 centre;
    glm::vec2 half;
    float heading;
};

class minimap_view {
public:
    explicit minimap_view(const engine::runtime& rt) : rt_(rt) {}
    // The shown markers, in scene order.
    std::vector<minimap_entry> markers() const;
    // The shown meshes of the road shape, in scene order.
    std::vector<minimap_road> roads() const;
    // World x/z of the player's vehicle (the first live vehicle controller), if any.
    std::optional<glm::vec2> vehicle() const;
    // Heading of the vehicle in degrees clockwise from +z, seen from above.
    std::optional<float> vehicle_heading() const;

private:
    const engine::runtime& rt_;
};

}  // namespace platform
