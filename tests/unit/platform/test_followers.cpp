// Traffic movers: waypoint and spline followers, in game time, and the traffic car
// shape that stop zones react to.
#include <algorithm>

#include "platform/spline_follower.h"
#include "platform/waypoint_follower.h"
#include "support/physics_fixture.h"

namespace {

// Runs movers along marked routes and compares where they end up with speed times time. A fixed
// step is 0.02 s, so 50 steps are one second of game time. Followers keep pointers to the marks,
// not copies of their positions, so the marks have to outlive the mover. One test instead counts
// what a stop zone reports while a car drives through it.
class followers : public test::physics_test {
protected:
    std::vector<engine::object*> marks(std::initializer_list<glm::vec3> at) {
        std::vector<engine::object*> out;
        for (auto p : at) out.push_back(&make("mark" + std::to_string(out.size()), p));
        return out;
    }
    // A traffic car: kinematic body, solid box, and the tagged box at its back.
    platform::waypoint_follower& traffic_car(std::vector<engine::object*> route, float speed) {
        // The car starts on the first mark, so the route must not be empty, and the mark has to be
        // read before the vector is moved into the follower below.
        auto& car = make("car", route.front()->position());
        add_body(car, 1200, true);
        add_box(car, {1.8f, 1.4f, 4.0f}, false, {0, 0.7f, 0});
        // The body ends at -2.0 along local z and this box spans -2.4 to -2.0, so it trails the
        // car whichever way the car turns.
        auto& back = make("back", {0, 0.7f, -2.2f}, &car);
        back.set_tag("backcube");
        add_box(back, {1.6f, 1.0f, 0.4f});
        auto f = std::make_unique<platform::waypoint_follower>();
        f->waypoints = std::move(route);
        f->speed = speed;
        f->loop = false;
        return static_cast<platform::waypoint_follower&>(car.add_component(std::move(f)));
    }
};

TEST_F(followers, waiting_holds_in_place_and_release_goes_on_at_the_new_speed) {
    auto& f = traffic_car(marks({{0, 0, 0}, {200, 0, 0}}), 5.0f);
    auto& car = f.owner();
    steps(50);
    EXPECT_NEAR(car.position().x, 5.0f, 1e-3f);
    f.waiting = true;
    f.set_speed(0);
    steps(100);
    EXPECT_NEAR(car.position().x, 5.0f, 1e-3f);
    EXPECT_FALSE(f.moving());
    f.waiting = false;
    f.set_speed(12);
    // One second at 12 adds 12 to the 5 units already driven: the wait cost time but no ground,
    // and the route was not started over.
    steps(50);
    EXPECT_NEAR(car.position().x, 17.0f, 1e-3f);
    EXPECT_NEAR(glm::length(car.rotation() * glm::vec3(0, 0, 1) - glm::vec3(1, 0, 0)), 0.0f, 1e-3f)
        << "faces where it drives";
}

struct route_case {
    const char* name;
    bool loop;
    float seconds;
    glm::vec3 where;
    bool finished;
};

class followers_waypoint_routes : public followers, public ::testing::WithParamInterface<route_case> {};

// A square of 10-unit sides at 5 units/s: 8 s for the whole round.
TEST_P(followers_waypoint_routes, corners_are_met_and_the_end_is_kept_or_looped) {
    const auto& c = GetParam();
    auto& o = make("mover", {0, 0, 0});
    auto& f = o.add_component<platform::waypoint_follower>();
    f.waypoints = marks({{10, 0, 0}, {10, 0, 10}, {0, 0, 10}, {0, 0, 0}});
    f.speed = 5;
    f.loop = c.loop;
    // The added half rounds a quotient such as 149.99 to 150 steps instead of cutting it to 149.
    // In 3 s the mover covers 15 units, 10 along the first side and 5 up the second. The looping
    // case covers 45, one round of 40 and 5 more.
    steps(static_cast<int>(c.seconds / 0.02f + 0.5f));
    EXPECT_NEAR(glm::length(o.position() - c.where), 0.0f, 1e-3f);
    EXPECT_EQ(f.finished(), c.finished);
}

INSTANTIATE_TEST_SUITE_P(squares, followers_waypoint_routes,
                         ::testing::Values(route_case{"mid_first_side", false, 1.0f, {5, 0, 0}, false},
                                           route_case{"round_a_corner", false, 3.0f, {10, 0, 5}, false},
                                           route_case{"stops_at_the_end", false, 12.0f, {0, 0, 0}, true},
                                           route_case{"loops_on", true, 9.0f, {5, 0, 0}, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(followers, a_paused_game_holds_the_movers) {
    auto& o = make("mover", {0, 0, 0});
    auto& f = o.add_component<platform::waypoint_follower>();
    f.waypoints = marks({{100, 0, 0}});
    rt().set_time_scale(0);
    seconds(2);
    EXPECT_EQ(o.position(), glm::vec3(0.0f));
}

TEST_F(followers, the_back_of_a_traffic_car_enters_a_stop_zone_it_drives_into) {
    auto& zone = make("zone", {20, 1, 0});
    add_box(zone, {4, 3, 6}, true);
    listen(zone);
    auto& f = traffic_car(marks({{0, 0, 0}, {60, 0, 0}}), 10.0f);
    (void)f;
    // The 60 units take the full 6 s at speed 10. The zone spans x 18 to 22 and the back box
    // reaches 2.4 behind the car, so it is out again once the car passes 24.4.
    seconds(6);
    auto got = events();
    EXPECT_EQ(std::count(got.begin(), got.end(), "zone.enter:back"), 1);
    EXPECT_EQ(std::count(got.begin(), got.end(), "zone.leave:back"), 1);
    EXPECT_EQ(std::count(got.begin(), got.end(), "zone.enter:car"), 1);
}

class followers_spline : public followers {
protected:
    platform::spline_follower& path(std::initializer_list<glm::vec3> at, bool loop = false) {
        // The mover starts far from the path, so the follower has to place it on the curve itself.
        auto& o = make("mover", {50, 50, 50});
        auto s = std::make_unique<platform::spline_follower>();
        s->points = marks(at);
        s->speed = 4;
        s->loop = loop;
        return static_cast<platform::spline_follower&>(o.add_component(std::move(s)));
    }
};

TEST_F(followers_spline, pause_zero_holds_until_resumed) {
    auto& s = path({{0, 0, 0}, {20, 0, 0}, {40, 0, 10}, {60, 0, 0}});
    steps(25);
    const glm::vec3 at = s.owner().position();
    EXPECT_NEAR(at.x, 2.0f, 0.05f);
    // Zero means no time limit, not a pause of no length.
    s.pause(0);
    seconds(30);
    EXPECT_TRUE(s.paused());
    EXPECT_EQ(s.owner().position(), at);
    s.resume();
    steps(25);
    EXPECT_FALSE(s.paused());
    EXPECT_NEAR(glm::length(s.owner().position() - at), 2.0f, 0.05f);
}

TEST_F(followers_spline, a_timed_pause_runs_out_in_game_time) {
    auto& s = path({{0, 0, 0}, {20, 0, 0}, {40, 0, 0}});
    steps(5);
    s.pause(1.0);
    rt().set_time_scale(0);
    seconds(3);
    EXPECT_TRUE(s.paused()) << "no game time passed";
    rt().set_time_scale(1);
    // A pause of 1 s is 50 steps. Checking at 49 and at 51 leaves one step on each side for
    // rounding.
    steps(49);
    EXPECT_TRUE(s.paused());
    steps(2);
    EXPECT_FALSE(s.paused());
}

TEST_F(followers_spline, the_curve_passes_through_its_points_and_ends_at_the_last) {
    auto& s = path({{0, 0, 0}, {10, 0, 5}, {20, 0, -5}, {30, 0, 0}});
    steps(1);
    // Four points make three pieces, 0 to 2, which start at points 0 to 2; the last point is met
    // only as the end of piece 2.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(glm::length(s.curve_point(i, 0.0f) - s.points[i]->position()), 0.0f, 1e-4f) << i;
    EXPECT_NEAR(glm::length(s.curve_point(2, 1.0f) - s.points[3]->position()), 0.0f, 1e-4f);
    seconds(20);
    EXPECT_TRUE(s.finished());
    EXPECT_NEAR(glm::length(s.owner().position() - glm::vec3(30, 0, 0)), 0.0f, 1e-3f);
}

TEST_F(followers_spline, speed_is_kept_along_the_curve) {
    auto& s = path({{0, 0, 0}, {10, 0, 10}, {20, 0, 0}, {30, 0, 10}, {40, 0, 0}});
    steps(1);
    // Measuring begins after the first step, so the jump from the starting place onto the curve is
    // not counted as travel.
    glm::vec3 last = s.owner().position();
    float travelled = 0;
    for (int i = 0; i < 100; ++i) {
        steps(1);
        travelled += glm::length(s.owner().position() - last);
        last = s.owner().position();
    }
    EXPECT_NEAR(travelled, 4.0f * 2.0f, 0.1f);
}

}  // namespace
