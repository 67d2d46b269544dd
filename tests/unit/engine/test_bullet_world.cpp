// The Bullet world through the engine layer: which objects hear trigger and collision
// events, how often, and how poses flow between objects and bodies.
#include <algorithm>

#include "engine/bullet_world.h"
#include "support/physics_fixture.h"

namespace {

using strings = std::vector<std::string>;

strings sorted(strings v) {
    std::sort(v.begin(), v.end());
    return v;
}

class bullet_world : public test::physics_test {};

// A volume and a kinematic box that passes through it; either side may be the one moved
// by code, and both objects must hear one "entered" and one "left".
struct pass_case {
    const char* name;
    bool move_volume;
};

class bullet_world_trigger_pass : public test::physics_test, public ::testing::WithParamInterface<pass_case> {};

TEST_P(bullet_world_trigger_pass, entered_and_left_once_each_on_both_sides) {
    const bool volume_moves = GetParam().move_volume;
    auto& zone = make("zone", {volume_moves ? -10.0f : 0.0f, 1, 0});
    add_box(zone, {4, 2, 4}, true);
    auto& car = make("car", {volume_moves ? 0.0f : -10.0f, 1, 0});
    add_body(car, 1000, true);
    add_box(car, {2, 1, 2});
    listen(zone);
    listen(car);
    engine::object& mover = volume_moves ? zone : car;
    // 20 units at 0.25 a frame: the box is inside for a stretch of frames.
    strings all;
    for (int i = 0; i < 80; ++i) {
        mover.set_position(mover.position() + glm::vec3(0.25f, 0, 0));
        frames(1);
        for (auto& e : events()) all.push_back(e);
    }
    EXPECT_EQ(all, (strings{"zone.enter:car", "car.enter:zone", "zone.leave:car", "car.leave:zone"}));
}

INSTANTIATE_TEST_SUITE_P(movers, bullet_world_trigger_pass,
                         ::testing::Values(pass_case{"body_moves", false}, pass_case{"volume_moves", true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(bullet_world, volume_activated_around_a_frozen_body_is_entered_at_the_next_step) {
    ground();
    auto& bus = make("bus", {0, 0.5f, 0});
    add_body(bus, 1000);
    add_box(bus, {2, 1, 4});
    listen(bus);
    seconds(1);
    bus.get_component<engine::rigid_body>()->set_kinematic(true);
    frames(2);
    auto& zone = make("zone", bus.position());
    zone.set_active(false);
    add_box(zone, {6, 6, 8}, true);
    listen(zone);
    frames(3);
    events();
    zone.set_active(true);
    steps();
    EXPECT_EQ(sorted(events()), sorted({"zone.enter:bus", "bus.enter:zone"}));
    frames(30);
    EXPECT_TRUE(events().empty());
}

TEST_F(bullet_world, a_resting_contact_begins_one_collision_for_each_side) {
    ground();
    auto& crate = make("crate", {0, 3, 0});
    add_body(crate, 20);
    add_box(crate, {1, 1, 1});
    listen(crate);
    listen(*rt().find_object("/ground"));
    seconds(4);
    EXPECT_NEAR(crate.position().y, 0.5f, 0.05f);
    EXPECT_EQ(sorted(events()), sorted({"crate.hit:ground", "ground.hit:crate"}));
}

TEST_F(bullet_world, freezing_holds_a_falling_body_and_release_lets_it_fall_from_rest) {
    auto& rock = make("rock", {0, 20, 0});
    auto& rb = add_body(rock, 10);
    add_box(rock, {1, 1, 1});
    seconds(0.5);
    EXPECT_LT(rb.velocity().y, -3.0f);
    rb.set_kinematic(true);
    frames(1);
    const float held = rock.position().y;
    seconds(1);
    EXPECT_FLOAT_EQ(rock.position().y, held);
    EXPECT_EQ(rb.velocity(), glm::vec3(0.0f));
    rb.set_kinematic(false);
    frames(1);
    EXPECT_GT(rb.velocity().y, -0.5f) << "released from rest, not with the old speed";
    seconds(0.5);
    EXPECT_LT(rock.position().y, held - 0.5f);
}

TEST_F(bullet_world, teleport_into_and_out_of_a_volume_enters_and_leaves_it) {
    ground();
    auto& zone = make("zone", {50, 1, 0});
    add_box(zone, {6, 4, 6}, true);
    listen(zone);
    auto& car = make("car", {0, 0.5f, 0});
    auto& rb = add_body(car, 500);
    add_box(car, {2, 1, 2});
    listen(car);
    seconds(1);
    events();
    car.set_position({50, 0.5f, 0});
    steps();
    EXPECT_EQ(sorted(events()), sorted({"zone.enter:car", "car.enter:zone"}));
    EXPECT_NEAR(car.position().x, 50.0f, 0.01f) << "the body was moved, not pulled back";
    EXPECT_NEAR(rb.velocity().x, 0.0f, 0.01f);
    car.set_position({0, 0.5f, 0});
    steps();
    EXPECT_EQ(sorted(events()), sorted({"zone.leave:car", "car.leave:zone"}));
}

TEST_F(bullet_world, a_teleported_body_keeps_its_velocity) {
    auto& rock = make("rock", {0, 50, 0});
    auto& rb = add_body(rock, 10);
    add_box(rock, {1, 1, 1});
    seconds(0.5);
    const float vy = rb.velocity().y;
    rock.set_position({5, 50, 0});
    steps();
    EXPECT_NEAR(rock.position().x, 5.0f, 1e-3f);
    EXPECT_LT(rb.velocity().y, vy);
}

// The vehicle carries its solid colliders on children; the stop zone must hear the
// tagged child and the vehicle object must hear the zone once, however many children
// are inside.
TEST_F(bullet_world, child_colliders_name_the_child_and_reach_the_body_object_once) {
    auto& zone = make("zone", {0, 1, 0});
    add_box(zone, {30, 4, 30}, true);
    listen(zone);
    auto& bus = make("bus", {-40, 1, 0});
    add_body(bus, 1000, true);
    listen(bus);
    auto& front = make("front", {0, 0, 2}, &bus);
    add_box(front, {2, 1, 2});
    auto& back = make("backcube", {0, 0, -2}, &bus);
    back.set_tag("backcube");
    add_box(back, {2, 1, 2});
    listen(front);
    listen(back);
    frames(2);
    events();
    bus.set_position({0, 1, 0});
    steps();
    EXPECT_EQ(sorted(events()), sorted({"zone.enter:front", "front.enter:zone", "zone.enter:backcube",
                                        "backcube.enter:zone", "bus.enter:zone"}));
    bus.set_position({-40, 1, 0});
    steps();
    EXPECT_EQ(sorted(events()), sorted({"zone.leave:front", "front.leave:zone", "zone.leave:backcube",
                                        "backcube.leave:zone", "bus.leave:zone"}));
}

TEST_F(bullet_world, a_collision_with_a_child_collider_reaches_the_body_object) {
    ground();
    auto& bus = make("bus", {0, 1, 0});
    add_body(bus, 5000, true);
    listen(bus);
    auto& side = make("side", {0, 0.5f, 0}, &bus);
    add_box(side, {2, 1, 6});
    listen(side);
    auto& cone = make("cone", {1.45f, 1.5f, 0});
    add_body(cone, 5);
    add_box(cone, {1, 1, 1});
    listen(cone);
    steps(2);
    auto got = events();
    EXPECT_EQ(std::count(got.begin(), got.end(), "bus.hit:cone"), 1);
    EXPECT_EQ(std::count(got.begin(), got.end(), "side.hit:cone"), 1);
    EXPECT_EQ(std::count(got.begin(), got.end(), "cone.hit:side"), 1);
    EXPECT_EQ(std::count(got.begin(), got.end(), "cone.hit:bus"), 0) << "the other side is the collider's object";
}

TEST_F(bullet_world, deactivation_ends_an_overlap_silently_and_reactivation_enters_again) {
    auto& zone = make("zone", {0, 1, 0});
    add_box(zone, {6, 4, 6}, true);
    listen(zone);
    auto& car = make("car", {0, 1, 0});
    add_body(car, 500, true);
    add_box(car, {2, 1, 2});
    listen(car);
    frames(2);
    EXPECT_EQ(events().size(), 2u);
    zone.set_active(false);
    frames(10);
    EXPECT_TRUE(events().empty()) << "a volume that went away sends no leave";
    zone.set_active(true);
    frames(2);
    EXPECT_EQ(sorted(events()), sorted({"zone.enter:car", "car.enter:zone"}));
    car.set_active(false);
    frames(5);
    car.set_active(true);
    frames(2);
    EXPECT_EQ(sorted(events()), sorted({"zone.enter:car", "car.enter:zone"}));
}

TEST_F(bullet_world, a_destroyed_object_sends_nothing_more_and_leaves_the_world) {
    auto& zone = make("zone", {0, 1, 0});
    add_box(zone, {6, 4, 6}, true);
    listen(zone);
    auto& car = make("car", {0, 1, 0});
    add_body(car, 500, true);
    add_box(car, {2, 1, 2});
    frames(2);
    events();
    EXPECT_EQ(world().body_count(), 1u);
    rt().destroy(car);
    frames(5);
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(world().body_count(), 0u);
    EXPECT_EQ(world().trigger_count(), 1u);
}

TEST_F(bullet_world, triggers_ignore_scenery_and_other_triggers) {
    auto& zone = make("zone", {0, 1, 0});
    add_box(zone, {6, 4, 6}, true);
    listen(zone);
    auto& other = make("other", {0, 1, 0});
    add_box(other, {2, 2, 2}, true);
    auto& wall = make("wall", {0, 1, 0});
    add_box(wall, {1, 1, 1});
    frames(5);
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(world().static_count(), 1u);
    EXPECT_EQ(world().trigger_count(), 2u);
}

// A rigid body added above colliders that were scenery takes them into its shape, and
// removing it leaves them as scenery again.
TEST_F(bullet_world, colliders_follow_the_rigid_body_above_them) {
    auto& cart = make("cart", {0, 10, 0});
    auto& wheel = make("wheel", {0, -1, 0}, &cart);
    add_box(cart, {2, 1, 2});
    auto& wc = add_box(wheel, {1, 1, 1});
    steps();
    EXPECT_EQ(world().static_count(), 2u);
    auto& rb = add_body(cart, 10);
    steps();
    EXPECT_EQ(world().static_count(), 0u);
    EXPECT_EQ(wc.attached_body(), &rb);
    seconds(0.5);
    EXPECT_LT(cart.position().y, 9.0f);
    EXPECT_NEAR(wheel.position().y, cart.position().y - 1.0f, 1e-3f) << "children ride with the body";
    rb.set_enabled(false);
    steps();
    EXPECT_EQ(world().static_count(), 2u);
    EXPECT_EQ(wc.attached_body(), nullptr);
}

TEST_F(bullet_world, scenery_moved_by_code_is_followed) {
    for (int i = 0; i < 40; ++i) add_box(make("post", {-100.0f - 3 * i, 1, 0}), {1, 2, 1});
    auto& shelf = make("shelf", {0, 5, 0});
    add_box(shelf, {4, 1, 4});
    steps(2);
    shelf.set_position({50, 5, 0});
    steps(8);  // a first move may be noticed a few steps late
    auto& crate = make("crate", {50, 7, 0});
    auto& rb = add_body(crate, 5);
    add_box(crate, {1, 1, 1});
    seconds(2);
    EXPECT_NEAR(crate.position().y, 6.0f, 0.05f);
    // Moved once, it is followed at the next step: the crate loses its support at once.
    shelf.set_position({80, 5, 0});
    steps(3);
    EXPECT_LT(rb.velocity().y, -0.3f);
}

}  // namespace
