// The top-down view of the minimap markers.
#include "platform/minimap_view.h"

#include <cmath>

#include "engine/mesh_renderer.h"
#include "engine/object.h"
#include "engine/runtime.h"
#include "platform/vehicle_controller.h"

namespace platform {

// Each call scans the runtime's components afresh and flattens world positions to x/z, so nothing
// is cached and a result describes only the moment of the call. Entries copy their display data
// but also carry a raw marker pointer, which is good only as long as the marker lives.
std::vector<minimap_entry> minimap_view::markers() const {
    std::vector<minimap_entry> out;
    for (auto* m : rt_.find_all<minimap_marker>()) {
        if (!m->shown()) continue;
        const glm::vec3 p = m->owner().position();
        out.push_back({m, {p.x, p.z}, m->color, m->label, m->on_the_way});
    }
    return out;
}

std::vector<minimap_road> minimap_view::roads() const {
    std::vector<minimap_road> out;
    for (auto* m : rt_.find_all<engine::mesh_renderer>()) {
        if (m->destroyed() || !m->active_and_enabled() || m->shape != "road") continue;
        const engine::object& o = m->owner();
        const glm::vec3 p = o.position();
        const glm::vec3 along = o.rotation() * glm::vec3(0, 0, 1);
        const glm::vec3 scale = o.local_scale();
        // The absolute scale keeps the half extents positive on a mirrored object: a size of 10 at
        // scale -2 gives a half extent of 10.
        out.push_back({{p.x, p.z},
                       {0.5f * m->size.x * std::fabs(scale.x), 0.5f * m->size.z * std::fabs(scale.z)},
                       static_cast<float>(std::atan2(along.x, along.z) * 180.0 / 3.14159265358979323846)});
    }
    return out;
}

namespace {
// Both vehicle queries choose through this, so position and heading come from the same controller
// while the scene stays unchanged.
const vehicle_controller* live_vehicle(const engine::runtime& rt) {
    for (auto* v : rt.find_all<vehicle_controller>())
        if (v->active_and_enabled()) return v;
    return nullptr;
}
}  // namespace

std::optional<glm::vec2> minimap_view::vehicle() const {
    const auto* v = live_vehicle(rt_);
    if (!v) return std::nullopt;
    const glm::vec3 p = v->owner().position();
    return glm::vec2(p.x, p.z);
}

std::optional<float> minimap_view::vehicle_heading() const {
    const auto* v = live_vehicle(rt_);
    if (!v) return std::nullopt;
    // The object's own +z turned into the world; facing along +x gives atan2(1, 0), a heading of
    // 90 degrees.
    const glm::vec3 f = v->owner().rotation() * glm::vec3(0, 0, 1);
    return static_cast<float>(std::atan2(f.x, f.z) * 180.0 / 3.14159265358979323846);
}

}  // namespace platform
