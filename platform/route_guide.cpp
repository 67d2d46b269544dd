// Route guidance along a level's route points.
#include "platform/route_guide.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

namespace {

// Follows a vehicle along a list of route points and turns its position and heading into an arrow
// bearing and the next event. Between calls it remembers the leg being driven, from from_ to
// points_[next_], and the last position. Each update rejoins the route after a jump, advances past
// reached points, aims at a spot ahead and then walks the remaining legs for an event, which a
// sight on the way may replace.
constexpr float pi = 3.14159265358979f;
// Farther than a bus goes in one frame: the level moved the vehicle.
constexpr float jump = 8.0f;
// A bend begins where the way turns by more than this from the leg being driven.
constexpr float bend_begins = 8.0f;

// Degrees clockwise from +z, seen from above.
float compass(glm::vec2 v) { return std::atan2(v.x, v.y) * 180.0f / pi; }

// Makes angle differences take the short way round: 170 minus -170 is 340, which becomes -20. An
// infinite angle would loop forever, so update turns away a heading that is not finite.
float wrap(float degrees) {
    while (degrees > 180.0f) degrees -= 360.0f;
    while (degrees < -180.0f) degrees += 360.0f;
    return degrees;
}

glm::vec2 facing_of(float heading) {
    const float r = heading * pi / 180.0f;
    return {std::sin(r), std::cos(r)};
}

}  // namespace

route_guide::route_guide(std::vector<route_stop_point> points) : points_(std::move(points)) {}

glm::vec2 route_guide::on_leg(glm::vec2 position) const {
    const glm::vec2 leg = points_[next_].at - from_;
    const float len2 = glm::dot(leg, leg);
    if (len2 < 1e-6f) return from_;
    // The clamp keeps the result on the leg: a position behind its start gives from_, one beyond
    // its end gives the route point.
    return from_ + leg * std::clamp(glm::dot(position - from_, leg) / len2, 0.0f, 1.0f);
}

void route_guide::advance(glm::vec2 position) {
    // Several points can be passed in one call, but the last one is not, so next_ remains a valid
    // index.
    while (next_ + 1 < points_.size()) {
        const route_stop_point& p = points_[next_];
        const bool turn_about = points_[next_ + 1].reverse != p.reverse;
        const glm::vec2 leg = p.at - from_;
        const float len2 = glm::dot(leg, leg);
        const float t = len2 > 1e-6f ? glm::dot(position - from_, leg) / len2 : 1.0f;
        // A point is passed once the vehicle draws level with it along the leg or comes within
        // reach. At 4 m short, an ordinary point is passed while a turn-about is still held.
        const float reach = turn_about ? 2.5f : 5.0f;
        if (t < 1.0f && glm::length(position - p.at) > reach) return;
        from_ = p.at;
        ++next_;
    }
}

void route_guide::rejoin(glm::vec2 position, glm::vec2 facing) {
    std::size_t best = 0;
    float best_d = std::numeric_limits<float>::max();
    for (std::size_t k = 1; k < points_.size(); ++k) {
        const glm::vec2 a = points_[k - 1].at, leg = points_[k].at - a;
        const float len2 = glm::dot(leg, leg);
        if (len2 < 1e-6f) continue;
        // Where legs overlap, the facing tells them apart. A reverse leg is driven tail first, so
        // it fits only a vehicle facing against it.
        if (glm::dot(leg, facing) * (points_[k].reverse ? -1.0f : 1.0f) <= 0.0f) continue;
        const float t = std::clamp(glm::dot(position - a, leg) / len2, 0.0f, 1.0f);
        const float d = glm::length(position - (a + leg * t));
        if (d < best_d) {
            best_d = d;
            best = k;
        }
    }
    // The search starts at 1, so 0 means that no leg fitted and the present one is kept.
    if (best == 0) return;
    next_ = best;
    from_ = points_[best - 1].at;
}

glm::vec2 route_guide::ahead_of(glm::vec2 cur, float distance) const {
    glm::vec2 dir = points_[next_].at - from_;
    float left = distance;
    // Spends the distance leg by leg: 12 m with 5 m left on this leg ends 7 m along the next, if
    // that is long enough and driven in the same direction.
    for (std::size_t k = next_; k < points_.size(); ++k) {
        const glm::vec2 seg = points_[k].at - cur;
        const float len = glm::length(seg);
        if (len > 1e-4f) dir = seg / len;
        if (left <= len) return cur + dir * left;
        left -= len;
        cur = points_[k].at;
        // The arrow points at a turn-about itself, not past it.
        if (k + 1 >= points_.size() || points_[k + 1].reverse != points_[k].reverse) return cur;
    }
    return cur;
}

route_guidance route_guide::update(glm::vec2 position, float heading, const std::vector<route_sight>& sights) {
    route_guidance g;
    if (points_.empty() || !std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(heading))
        return g;
    const glm::vec2 facing = facing_of(heading);
    if (!started_) {
        // The first leg starts wherever the vehicle happens to be.
        from_ = position;
        started_ = true;
    } else if (glm::length(position - last_) > jump) {
        rejoin(position, facing);
    }
    last_ = position;
    advance(position);

    g.valid = true;
    g.reverse = points_[next_].reverse;
    const glm::vec2 here = on_leg(position);
    // Measured from the vehicle rather than from its place on the leg, so the arrow also leads a
    // vehicle that is off to the side back to the route.
    const glm::vec2 aim = ahead_of(here, lookahead) - position;
    // In reverse the tail leads, so a bearing of 0 means backing straight toward the aim.
    const glm::vec2 nose = g.reverse ? -facing : facing;
    g.bearing = glm::length(aim) > 1e-3f ? wrap(compass(aim) - compass(nose)) : 0.0f;
    g.arrived = next_ + 1 == points_.size() && glm::length(position - points_.back().at) < 3.0f;

    // Walk the route ahead for the first turn, change of direction or end.
    glm::vec2 base = points_[next_].at - from_;
    if (glm::length(base) < 1e-3f) base = facing;
    // A negative bend_at means no bend is open. Turns are measured against the fixed base, so a
    // curve of short legs adds up: with legs at 5, 15 and 60 degrees, the 15 opens the bend, and
    // if 60 reaches turn_degrees the turn is reported where the 15-degree leg begins.
    float along = 0.0f, bend_at = -1.0f;
    glm::vec2 cur = here;
    route_guidance::event found = route_guidance::event::none;
    float found_at = 0.0f;
    for (std::size_t k = next_; k < points_.size(); ++k) {
        along += glm::length(points_[k].at - cur);
        cur = points_[k].at;
        if (along > horizon) break;
        if (k + 1 == points_.size()) {
            found = route_guidance::event::end;
            found_at = along;
            break;
        }
        if (points_[k + 1].reverse != points_[k].reverse) {
            found = points_[k + 1].reverse ? route_guidance::event::reverse : route_guidance::event::forward;
            found_at = along;
            break;
        }
        const glm::vec2 leg = points_[k + 1].at - points_[k].at;
        if (glm::length(leg) < 1e-3f) continue;
        const float change = wrap(compass(leg) - compass(base));
        // The way has come back to the base direction, so a slight kink is forgotten and a later
        // bend gets its own start.
        if (std::fabs(change) < bend_begins) {
            bend_at = -1.0f;
            continue;
        }
        if (bend_at < 0.0f) bend_at = along;
        if (std::fabs(change) >= turn_degrees) {
            found = change < 0.0f ? route_guidance::event::turn_left : route_guidance::event::turn_right;
            found_at = bend_at;
            break;
        }
    }

    // The nearest thing on the way ahead, measured along the route to where it is passed.
    float sight_at = std::numeric_limits<float>::max();
    const route_sight* seen = nullptr;
    for (const auto& s : sights) {
        float before = 0.0f;
        glm::vec2 a = here;
        for (std::size_t k = next_; k < points_.size() && before < horizon; ++k) {
            const glm::vec2 leg = points_[k].at - a;
            const float len = glm::length(leg);
            if (len > 1e-3f) {
                const float t = std::clamp(glm::dot(s.at - a, leg) / (len * len), 0.0f, 1.0f);
                // On the present leg a t of 0 means the sight is level with the vehicle or behind
                // it, so it is left out; on later legs it is just the corner, still ahead.
                if (glm::length(s.at - (a + leg * t)) < sight_reach && (t > 0.0f || k > next_)) {
                    if (before + t * len < sight_at) {
                        sight_at = before + t * len;
                        seen = &s;
                    }
                    // A sight counts where the route first comes near it, even if a later leg runs
                    // closer.
                    break;
                }
            }
            before += len;
            a = points_[k].at;
        }
    }
    // A sight at the end (the stop, the bay) names the end.
    if (seen && (found == route_guidance::event::none || sight_at <= found_at + 6.0f)) {
        // With an event at 50 m, a sight at 55 m takes its place, while one at 57 m does not.
        g.next = route_guidance::event::sight;
        g.distance = sight_at;
        g.label = seen->label;
    } else {
        g.next = found;
        g.distance = found_at;
    }
    return g;
}

}  // namespace platform
