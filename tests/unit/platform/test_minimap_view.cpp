// The minimap lists the markers that are set and live, and the player's vehicle.
#include "platform/minimap_view.h"
#include "support/physics_fixture.h"

namespace {

// Asks one view again after changes to the scene, so markers and vehicle have to be looked up at
// the time of the call, not when the view is built.
class minimap_view : public test::physics_test {};

TEST_F(minimap_view, lists_set_live_markers_and_the_vehicle) {
    auto& a = make("a", {10, 3, 20});
    auto& ma = a.add_component<platform::minimap_marker>();
    ma.label = "stop";
    auto& b = make("b", {-5, 0, 7});
    b.add_component<platform::minimap_marker>();
    auto& c = make("c", {1, 0, 1});
    c.add_component<platform::minimap_marker>().marker_active = false;
    platform::minimap_view view(rt());
    EXPECT_FALSE(view.vehicle());
    auto& car = bus({30, 1, 40});
    car.owner().set_rotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    // An inactive owner drops its marker just as the marker's own flag does, leaving one of three.
    b.set_active(false);
    auto m = view.markers();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].marker, &ma);
    EXPECT_EQ(m[0].xz, glm::vec2(10, 20));
    EXPECT_EQ(m[0].label, "stop");
    ASSERT_TRUE(view.vehicle());
    EXPECT_EQ(*view.vehicle(), glm::vec2(30, 40));
    // A turn of 90 degrees about y points local +z along +x.
    EXPECT_NEAR(*view.vehicle_heading(), 90.0f, 1e-3f);
    ma.marker_active = false;
    EXPECT_TRUE(view.markers().empty());
}

}  // namespace
