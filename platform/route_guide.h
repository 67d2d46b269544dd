// Route guidance: from a level's route (points in driving order, each approached forward
// or backing up) and the things on the way that the player should know of (a toll
// booth, the stop, the bay), which way to go now and how far it is to the next turn,
// change of direction, thing on the way or the end. It follows the vehicle along the
// route as it passes the points, and finds its place again when the vehicle is moved.
#pragma once

#include <cstddef>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace platform {

struct route_stop_point {
    glm::vec2 at;          // world x, z
    bool reverse = false;  // the leg to this point is driven backing up
};

struct route_sight {
    glm::vec2 at;       // world x, z
    std::string label;  // as shown: "TOLL", "STOP", "BAY"
};

struct route_guidance {
    enum class event { none, turn_left, turn_right, reverse, forward, sight, end };
    bool valid = false;
    // The way to go, degrees from the vehicle's nose (from its tail while backing up),
    // positive to the right.
    float bearing = 0.0f;
    bool reverse = false;  // the present leg is driven backing up
    event next = event::none;
    float distance = 0.0f;  // m along the route to `next`
    std::string label;      // the sight's label for event::sight
    bool arrived = false;   // at the last point
};

class route_guide {
public:
    explicit route_guide(std::vector<route_stop_point> points);

    // `heading`: degrees clockwise from +z seen from above (minimap_view's heading).
    // Sights farther than `sight_reach` from the route ahead are not on the way.
    route_guidance update(glm::vec2 position, float heading, const std::vector<route_sight>& sights = {});

    std::size_t next_point() const { return next_; }
    std::size_t point_count() const { return points_.size(); }

    static constexpr float lookahead = 10.0f;     // m: where the arrow points along the route
    static constexpr float turn_degrees = 35.0f;  // a bend at least this sharp is a turn
    static constexpr float sight_reach = 12.0f;
    static constexpr float horizon = 800.0f;  // m ahead looked at for events

private:
    void rejoin(glm::vec2 position, glm::vec2 facing);
    void advance(glm::vec2 position);
    glm::vec2 on_leg(glm::vec2 position) const;
    glm::vec2 ahead_of(glm::vec2 from, float distance) const;

    std::vector<route_stop_point> points_;
    std::size_t next_ = 0;
    glm::vec2 from_{0.0f};
    bool started_ = false;
    glm::vec2 last_{0.0f};
};

}  // namespace platform
