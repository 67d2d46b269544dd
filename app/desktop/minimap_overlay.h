// The minimap and the route guidance of the driving HUD, drawn into the rectangles of the
// HUD objects that carry minimap_display and route_display (through ui_layer's painter,
// so panels drawn later cover them). The map shows the roads from above, the route ahead,
// the shown markers and the vehicle as an arrow, north-up or heading-up; the guidance
// shows an arrow the way to go and the distance to the next turn, change of direction,
// toll booth, stop or bay, from the level's route data.
#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <vector>

#include "app/desktop/ui_layer.h"
#include "platform/route_guide.h"

namespace engine {
class runtime;
}

namespace desktop {

class minimap_overlay {
public:
    void set_heading_up(bool on) { heading_up_ = on; }
    bool heading_up() const { return heading_up_; }

    // Once a frame before the UI is drawn: follows the vehicle along its level's route.
    void update(engine::runtime& rt);
    // ui_layer's painter.
    void paint(const ui_layer::element& e, ImDrawList* dl, ImFont* font, float scale);
    // The run is about to end.
    void forget_run();

    const platform::route_guidance& guidance() const { return guidance_; }
    // The text shown beside the arrow: "TURN LEFT  120 m".
    static std::string describe(const platform::route_guidance& g);

private:
    void paint_map(const ui_layer::element& e, ImDrawList* dl, ImFont* font, float scale, float range);
    void paint_route(const ui_layer::element& e, ImDrawList* dl, ImFont* font, float scale);

    engine::runtime* rt_ = nullptr;
    bool heading_up_ = false;
    const void* route_ = nullptr;  // front_end::shown_route::id
    std::vector<platform::route_stop_point> points_;
    std::optional<platform::route_guide> guide_;
    platform::route_guidance guidance_;
    std::vector<glm::vec2> ahead_;  // the route from the vehicle on, for the map
};

}  // namespace desktop
