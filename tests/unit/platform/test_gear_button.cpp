// The dashboard gear position follows the vehicle: drive, neutral, reverse.
#include "platform/gear_button.h"
#include "support/physics_fixture.h"

namespace {

// Reads the gear position straight after changing the vehicle's inputs, mostly with no step
// between, so the button has to work it out from the vehicle when asked. The bus is made before
// the button, which points to it, and then gets a second to come to rest.
class gear_button : public test::physics_test {
protected:
    void SetUp() override {
        physics_test::SetUp();
        ground();
        car = &bus();
        auto& o = make("dash", {0, 0, 0});
        auto g = std::make_unique<platform::gear_button>();
        g->vehicle = car;
        button = &static_cast<platform::gear_button&>(o.add_component(std::move(g)));
        seconds(1);
    }
    platform::vehicle_controller* car = nullptr;
    platform::gear_button* button = nullptr;
};

TEST_F(gear_button, follows_engine_direction_and_motion) {
    EXPECT_EQ(button->gear_position(), platform::gear_button::neutral) << "engine off";
    car->engine_running = true;
    EXPECT_EQ(button->gear_position(), platform::gear_button::drive);
    car->brake = 1;
    EXPECT_EQ(button->gear_position(), platform::gear_button::drive) << "braking without the permission";
    car->reverse_allowed = true;
    EXPECT_EQ(button->gear_position(), platform::gear_button::reverse) << "brake held at a standstill";
    seconds(2);
    car->brake = 0;
    car->reverse_allowed = false;
    // Brake and permission are both gone here, so only the backward motion can still give reverse.
    steps(1);
    ASSERT_LT(car->forward_speed(), -1.0f);
    EXPECT_EQ(button->gear_position(), platform::gear_button::reverse) << "still rolling backward";
    car->brake = 1;
    seconds(3);
    EXPECT_EQ(button->gear_position(), platform::gear_button::drive);
}

TEST_F(gear_button, a_pin_overrides_the_vehicle) {
    button->pin(2);
    EXPECT_EQ(button->gear_position(), 2);
    button->pin(std::nullopt);
    // With the pin gone the vehicle decides again, and its engine is off.
    EXPECT_EQ(button->gear_position(), platform::gear_button::neutral);
}

}  // namespace
