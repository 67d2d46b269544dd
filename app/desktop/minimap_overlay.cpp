// Minimap and route guidance drawing.
#include "app/desktop/minimap_overlay.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/object.h"
#include "engine/runtime.h"
#include "game/front_end.h"
#include "platform/minimap_display.h"
#include "platform/minimap_view.h"

namespace desktop {

namespace {

// Draws the driving HUD's map and its guidance strip from state worked out once per frame.
// update() takes the route and the vehicle from the runtime, keeps one guide alive for as long as
// the route stays the same, and leaves behind the guidance and the remaining route points. paint()
// then picks the map or the strip for a HUD element and draws from that state, while roads,
// markers and the vehicle's pose are read afresh from the runtime. The runtime is held as a bare
// pointer, so forget_run() has to come before it is destroyed.
constexpr float pi = 3.14159265f;

// Clamps each channel before scaling, so a value outside 0 to 1 cannot spill into its neighbour's
// bits; the added 0.5 rounds to nearest, so 0.5 becomes 128.
ImU32 col(glm::vec3 c, float a = 1.0f) {
    auto b = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return IM_COL32(b(c.r), b(c.g), b(c.b), b(a));
}
ImVec2 iv(glm::vec2 v) { return ImVec2(v.x, v.y); }

// Counter-clockwise where y points up, as in the map's x/z plane, but clockwise on screen, where y
// points down. Callers rely on both readings.
glm::vec2 turn(glm::vec2 v, float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// An arrow pointing up (screen -y) turned clockwise by `radians`, `size` tall.
void arrow(ImDrawList* dl, glm::vec2 at, float size, float radians, ImU32 fill, ImU32 edge) {
    const glm::vec2 tip = turn({0, -0.5f * size}, radians), l = turn({-0.36f * size, 0.45f * size}, radians),
                    r = turn({0.36f * size, 0.45f * size}, radians), notch = turn({0, 0.2f * size}, radians);
    // The outline is concave at the notch, so the fill is split into two triangles that share the
    // edge from tip to notch.
    dl->AddTriangleFilled(iv(at + tip), iv(at + r), iv(at + notch), fill);
    dl->AddTriangleFilled(iv(at + tip), iv(at + notch), iv(at + l), fill);
    dl->AddQuad(iv(at + tip), iv(at + r), iv(at + notch), iv(at + l), edge, 1.5f);
}

}  // namespace

// Arrival wins over any pending event, and an invalid guidance gives an empty string. The case for
// no event returns early because it has no distance to show; the others fall through to the
// formatting below.
std::string minimap_overlay::describe(const platform::route_guidance& g) {
    using ev = platform::route_guidance::event;
    if (!g.valid) return "";
    if (g.arrived) return "ARRIVED";
    const char* what = "";
    switch (g.next) {
        case ev::turn_left:
            what = "TURN LEFT";
            break;
        case ev::turn_right:
            what = "TURN RIGHT";
            break;
        case ev::reverse:
            what = "REVERSE";
            break;
        case ev::forward:
            what = "FORWARD";
            break;
        case ev::end:
            what = "END";
            break;
        case ev::sight:
            // Borrowed from g, which outlives the use of the pointer here.
            what = g.label.c_str();
            break;
        case ev::none:
            return g.reverse ? "BACK UP" : "STRAIGHT ON";
    }
    // Ten-metre steps far off, metres close by.
    const float d = g.distance;
    // 124 m shows as 120 and 87.4 m as 87. Just under the limit, 99.6 rounds to 100, so the two
    // scales meet without a jump.
    const int shown = d >= 100.0f ? int(std::lround(d / 10.0f)) * 10 : int(std::lround(d));
    char buf[64];
    // A long label is cut to fit the buffer, which can cost the distance at its end.
    std::snprintf(buf, sizeof buf, "%s  %d m", what, shown);
    return buf;
}

// Drops all that belongs to the run, and with rt_ null paint() draws nothing until the next
// update(). The heading-up choice is a player setting and survives.
void minimap_overlay::forget_run() {
    rt_ = nullptr;
    route_ = nullptr;
    points_.clear();
    guide_.reset();
    guidance_ = {};
    ahead_.clear();
}

void minimap_overlay::update(engine::runtime& rt) {
    rt_ = &rt;
    const front_end::shown_route shown = front_end::active_route(rt);
    const void* route = shown.id;
    std::vector<platform::route_stop_point> pts;
    // Height is dropped: the guide and the map work in x/z.
    for (const auto& p : shown.points) pts.push_back({{p.at.x, p.at.z}, p.reverse});
    // A new level (or another one loaded in the same place) starts the guide afresh.
    const bool same = route == route_ && pts.size() == points_.size() &&
                      std::equal(pts.begin(), pts.end(), points_.begin(),
                                 [](const auto& a, const auto& b) { return a.at == b.at && a.reverse == b.reverse; });
    if (!same) {
        route_ = route;
        points_ = pts;
        guide_.reset();
        if (!points_.empty()) guide_.emplace(points_);
    }
    // Cleared before the early return below, so a frame without a vehicle or route does not keep
    // showing the last one's guidance and line.
    guidance_ = {};
    ahead_.clear();
    platform::minimap_view view(rt);
    const auto at = view.vehicle();
    const auto heading = view.vehicle_heading();
    if (!guide_ || !at || !heading) return;
    std::vector<platform::route_sight> sights;
    for (const auto& m : view.markers())
        if (m.on_the_way) sights.push_back({m.xz, m.label});
    guidance_ = guide_->update(*at, *heading, sights);
    ahead_.push_back(*at);
    // next_point() is read after the guide's update for this frame, so the line runs from the
    // vehicle through the points still to come.
    for (std::size_t k = guide_->next_point(); k < points_.size(); ++k) ahead_.push_back(points_[k].at);
}

void minimap_overlay::paint(const ui_layer::element& e, ImDrawList* dl, ImFont* font, float scale) {
    if (!rt_) return;
    // A minimap component that is present but disabled falls through to the route display test.
    if (auto* m = e.obj->get_component<platform::minimap_display>(); m && m->active_and_enabled())
        paint_map(e, dl, font, scale, m->range);
    else if (auto* r = e.obj->get_component<platform::route_display>(); r && r->active_and_enabled())
        paint_route(e, dl, font, scale);
}

void minimap_overlay::paint_map(const ui_layer::element& e, ImDrawList* dl, ImFont* font, float scale, float range) {
    platform::minimap_view view(*rt_);
    const auto at = view.vehicle();
    const auto heading = view.vehicle_heading();
    if (!at || !heading) return;
    const screen_rect& r = e.rect;
    const glm::vec2 mid = r.centre();
    // Pixels per world unit: range is the width of world shown, so 300 pixels over a range of 200
    // give 1.5. The floor of 10 keeps a zero or negative range from breaking the division.
    const float k = r.size().x / std::max(range, 10.0f);
    // Heading-up turns the world so that the vehicle's nose points up the map.
    const float spin = heading_up_ ? *heading * pi / 180.0f : 0.0f;
    auto to_screen = [&](glm::vec2 w) {
        // turn() is counter-clockwise in x/z, which undoes the clockwise heading; screen
        // y runs down, world z up the map.
        const glm::vec2 d = turn(w - *at, spin);
        // With heading 90 the nose points along (1, 0) in x/z; turned by 90 degrees it becomes (0,
        // 1), and the flipped y puts it up the screen.
        return mid + glm::vec2(d.x, -d.y) * k;
    };
    // Intersects with the clip already in force. Every path from here must reach the matching
    // PopClipRect, so the early returns stay above.
    dl->PushClipRect(iv(r.min), iv(r.max), true);
    for (const auto& road : view.roads()) {
        const float h = road.heading * pi / 180.0f;
        // Heading is clockwise from +z: 0 gives along (0, 1), 90 gives (1, 0). half.x is measured
        // across the road and half.y along it.
        const glm::vec2 along(std::sin(h), std::cos(h)), across(std::cos(h), -std::sin(h));
        const glm::vec2 a = road.centre - across * road.half.x - along * road.half.y,
                        b = road.centre + across * road.half.x - along * road.half.y,
                        c = road.centre + across * road.half.x + along * road.half.y,
                        d = road.centre - across * road.half.x + along * road.half.y;
        dl->AddQuadFilled(iv(to_screen(a)), iv(to_screen(b)), iv(to_screen(c)), iv(to_screen(d)),
                          col({0.55f, 0.56f, 0.6f}, 0.95f));
    }
    for (std::size_t i = 1; i < ahead_.size(); ++i)
        dl->AddLine(iv(to_screen(ahead_[i - 1])), iv(to_screen(ahead_[i])), col({0.25f, 0.8f, 1.0f}, 0.9f),
                    3.0f * scale);
    // Which way north is, when the map turns.
    const glm::vec2 north = heading_up_ ? mid + turn({0, -1}, -spin) * (0.5f * r.size().x - 14.0f * scale)
                                        : glm::vec2(r.max.x - 14.0f * scale, r.min.y + 14.0f * scale);
    struct box {
        glm::vec2 min, max;
        bool overlaps(const box& o) const {
            // Strict comparisons, so boxes that merely touch do not count as overlapping.
            return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
        }
    };
    // Seeded with the N's box, so no label is printed over it.
    std::vector<box> taken{{north - glm::vec2(7.0f, 10.0f) * scale, north + glm::vec2(9.0f, 10.0f) * scale}};
    for (const auto& m : view.markers()) {
        glm::vec2 p = to_screen(m.xz);
        // What the route leads to stays on the map's edge, in its direction, when it is
        // farther than the map reaches.
        if (m.on_the_way) {
            const glm::vec2 half = 0.5f * r.size() - glm::vec2(10.0f * scale), d = p - mid;
            const float over =
                std::max(std::fabs(d.x) / std::max(half.x, 1.0f), std::fabs(d.y) / std::max(half.y, 1.0f));
            // Dividing by the larger ratio keeps the direction. With half (140, 90) and d (280,
            // 90), over is 2 and the dot lands at (140, 45), on the inset edge.
            if (over > 1.0f) p = mid + d / over;
        }
        dl->AddCircleFilled(iv(p), (m.on_the_way ? 6.0f : 4.0f) * scale, col(m.color));
        dl->AddCircle(iv(p), (m.on_the_way ? 6.0f : 4.0f) * scale, col({0, 0, 0}, 0.7f), 0, 1.2f);
        if (m.on_the_way && !m.label.empty()) {
            // Two places close together (a booth just before the stop) would print their
            // names over each other or over the N: each name takes the first free corner
            // beside its dot, or none, and the dot alone still shows the place.
            const float size = 14.0f * scale;
            const ImVec2 ext = font->CalcTextSizeA(size, FLT_MAX, 0.0f, m.label.c_str());
            const glm::vec2 text(ext.x, ext.y), gap = glm::vec2(8.0f) * scale;
            const float above = -gap.y, below = 0.5f * gap.y, left = -gap.x - text.x;
            for (const glm::vec2 corner : {p + glm::vec2(gap.x, above), p + glm::vec2(gap.x, below),
                                           p + glm::vec2(left, above), p + glm::vec2(left, below)}) {
                const box b{corner, corner + text};
                const bool inside =
                    b.min.x >= r.min.x && b.min.y >= r.min.y && b.max.x <= r.max.x && b.max.y <= r.max.y;
                // Earlier markers claim their space first, so marker order decides who keeps a
                // name when room is short.
                if (!inside || std::any_of(taken.begin(), taken.end(), [&](const box& o) { return o.overlaps(b); }))
                    continue;
                taken.push_back(b);
                dl->AddText(font, size, iv(corner), col({1, 1, 1}), m.label.c_str());
                break;
            }
        }
    }
    arrow(dl, mid, 18.0f * scale, heading_up_ ? 0.0f : spin + *heading * pi / 180.0f, col({1.0f, 0.85f, 0.1f}),
          col({0, 0, 0}, 0.8f));
    dl->AddText(font, 16.0f * scale, iv(north - glm::vec2(5.0f, 8.0f) * scale), col({1, 1, 1}, 0.9f), "N");
    dl->PopClipRect();
    // Drawn after the clip is popped, as the stroke straddles the edge and its outer half would be
    // cut off.
    dl->AddRect(iv(r.min), iv(r.max), col({0, 0, 0}, 0.6f), 0.0f, 0, 2.0f);
}

void minimap_overlay::paint_route(const ui_layer::element& e, ImDrawList* dl, ImFont* font, float scale) {
    if (!guidance_.valid) return;
    const screen_rect& r = e.rect;
    const float h = r.size().y;
    // The arrow gets a square as wide as the strip is high, at its left end.
    const glm::vec2 spot(r.min.x + 0.5f * h, r.centre().y);
    arrow(dl, spot, 0.8f * h, guidance_.bearing * pi / 180.0f,
          col(guidance_.reverse ? glm::vec3(1.0f, 0.45f, 0.3f) : glm::vec3(0.3f, 0.95f, 0.45f)), col({0, 0, 0}, 0.8f));
    const std::string text = describe(guidance_);
    const float size = 24.0f * scale;
    const ImVec2 extent = font->CalcTextSizeA(size, 1e9f, 0.0f, text.c_str());
    const float left = r.min.x + h + 4.0f * scale;
    // Centres the text in what is left of the strip; text too wide for it starts at the left limit
    // rather than sliding back over the arrow.
    const float x = left + std::max(0.0f, (r.max.x - left - extent.x) * 0.5f);
    dl->AddText(font, size, ImVec2(x, r.centre().y - extent.y * 0.5f), col({1, 1, 1}), text.c_str());
}

}  // namespace desktop
