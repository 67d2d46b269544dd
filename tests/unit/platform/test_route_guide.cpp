// Route guidance: the arrow and the distance to the next event on a drawn route, and on
// the route data of all twenty levels a driver who only follows the arrow (turning no
// tighter than a bus) reaches each level's end without leaving the route.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "app/headless/scenario.h"
#include "engine/object.h"
#include "engine/type_registry.h"
#include "game/level/autopilot_route.h"
#include "platform/minimap_view.h"
#include "platform/route_guide.h"
#include "support/temp_folder.h"

namespace {

using ev = platform::route_guidance::event;

glm::vec2 facing(float heading) {
    const float r = heading * 3.14159265f / 180.0f;
    return {std::sin(r), std::cos(r)};
}

// North 100 m, then a left turn to the west for 60 m, then backing 10 m to the south.
std::vector<platform::route_stop_point> drawn_route() {
    return {{{0, 20}}, {{0, 100}}, {{-5, 110}}, {{-60, 110}}, {{-60, 100}, true}};
}

TEST(route_guide, names_the_next_turn_sight_and_change_of_direction) {
    platform::route_guide g(drawn_route());
    auto r = g.update({0, 0}, 0.0f);
    ASSERT_TRUE(r.valid);
    EXPECT_NEAR(r.bearing, 0.0f, 0.5f) << "straight on";
    EXPECT_EQ(r.next, ev::turn_left);
    EXPECT_NEAR(r.distance, 100.0f, 0.5f) << "to where the bend begins";
    // Facing east on the same spot, the arrow points back to the left.
    r = g.update({0, 1}, 90.0f);
    EXPECT_NEAR(r.bearing, -90.0f, 1.0f);
    // A booth beside the road 40 m ahead comes before the turn; one far off the road never.
    r = g.update({0, 2}, 0.0f, {{{7, 42}, "TOLL"}, {{80, 60}, "ELSEWHERE"}});
    EXPECT_EQ(r.next, ev::sight);
    EXPECT_EQ(r.label, "TOLL");
    EXPECT_NEAR(r.distance, 40.0f, 0.5f);
    // Round the bend: next comes the change to reverse, then the backed-up leg's arrow
    // points from the tail.
    g.update({0, 60}, 0.0f);
    g.update({0, 101}, 0.0f);
    g.update({-5, 110}, -90.0f);
    r = g.update({-30, 110}, -90.0f);
    EXPECT_EQ(r.next, ev::reverse);
    EXPECT_NEAR(r.distance, 30.0f, 0.5f);
    r = g.update({-60.5f, 110}, -90.0f);
    r = g.update({-60, 108}, -90.0f);
    EXPECT_TRUE(r.reverse);
    EXPECT_EQ(r.next, ev::end);
    EXPECT_NEAR(std::fabs(r.bearing), 90.0f, 2.0f) << "backing south while facing west";
    r = g.update({-60, 101}, 0.0f);
    EXPECT_TRUE(r.arrived);
}

TEST(route_guide, finds_its_place_again_after_the_vehicle_is_moved) {
    platform::route_guide g(drawn_route());
    g.update({0, 0}, 0.0f);
    g.update({0, 5}, 0.0f);
    auto r = g.update({-40, 110.5f}, -90.0f);  // put down on the west leg
    EXPECT_EQ(g.next_point(), 3u);
    EXPECT_NEAR(r.bearing, 0.0f, 3.0f);
    EXPECT_EQ(r.next, ev::reverse);
    EXPECT_FALSE(platform::route_guide({}).update({0, 0}, 0).valid);
}

// The distance from `p` to the route's polyline.
float off_route(const std::vector<platform::route_stop_point>& pts, glm::vec2 start, glm::vec2 p) {
    float best = glm::length(p - start);
    glm::vec2 a = start;
    for (const auto& q : pts) {
        const glm::vec2 leg = q.at - a;
        const float len2 = glm::dot(leg, leg);
        const float t = len2 > 1e-6f ? std::clamp(glm::dot(p - a, leg) / len2, 0.0f, 1.0f) : 0.0f;
        best = std::min(best, glm::length(p - (a + leg * t)));
        a = q.at;
    }
    return best;
}

class route_guide_every_level : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(route_guide_every_level, following_the_arrow_reaches_the_end) {
    const auto [mode, level] = GetParam();
    const support::temp_folder data_temp{"hr-route-guide"};
    const std::filesystem::path data = data_temp.path();
    {
        auto& types = engine::type_registry::instance();
        types.find_static("mainmanu", "formode")->set(nlohmann::json(mode));
        types.find_static("mainmanu", mode == 1 ? "pk_levelno" : "pr_levelno")->set(nlohmann::json(level));
        types.find_static("mainmanu", "forbus")->set(nlohmann::json(1));
        headless::scenario_context ctx(HR_SOURCE_ASSETS, data, "route");
        ctx.start_run("gameplay");
        const autopilot_route* route = nullptr;
        for (auto* r : ctx.rt().find_all<autopilot_route>())
            if (r->active_and_enabled()) route = r;
        ASSERT_NE(route, nullptr);
        std::vector<platform::route_stop_point> pts;
        for (auto* o : route->points) {
            const auto* ap = o->get_component<autopilot_point>();
            pts.push_back({{o->position().x, o->position().z}, ap && ap->reverse});
        }
        platform::minimap_view view(ctx.rt());
        std::vector<platform::route_sight> sights;
        for (const auto& m : view.markers())
            if (m.on_the_way) sights.push_back({m.xz, m.label});
        glm::vec2 pos = *view.vehicle();
        float heading = *view.vehicle_heading();
        const glm::vec2 start = pos;

        platform::route_guide guide(pts);
        std::set<std::string> named;
        float worst = 0.0f;
        bool arrived = false;
        // Half-metre steps, turning no tighter than a 9 m radius.
        const float step = 0.5f, most = step / 9.0f * 180.0f / 3.14159265f;
        for (int i = 0; i < 40000 && !arrived; ++i) {
            const auto g = guide.update(pos, heading, sights);
            ASSERT_TRUE(g.valid);
            if (g.next == ev::sight) named.insert(g.label);
            arrived = g.arrived;
            heading += std::clamp(g.bearing, -most, most);
            pos += facing(heading) * step * (g.reverse ? -1.0f : 1.0f);
            worst = std::max(worst, off_route(pts, start, pos));
        }
        EXPECT_TRUE(arrived) << "stopped at point " << guide.next_point() + 1 << " of " << pts.size();
        EXPECT_LT(worst, 6.0f) << "the arrow led off the route";
        EXPECT_TRUE(named.count(mode == 1 ? "STOP" : "BAY")) << "the end was never named";
    }
}

std::vector<std::pair<int, int>> all_levels() {
    std::vector<std::pair<int, int>> out;
    for (int mode : {1, 2})
        for (int l = 1; l <= 10; ++l) out.push_back({mode, l});
    return out;
}

INSTANTIATE_TEST_SUITE_P(levels, route_guide_every_level, ::testing::ValuesIn(all_levels()), [](const auto& p) {
    return std::string(p.param.first == 1 ? "pick" : "parking") + std::to_string(p.param.second);
});

}  // namespace
