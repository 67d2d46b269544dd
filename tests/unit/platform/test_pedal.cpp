// Pedals hold the vehicle's throttle or brake input while pressed and only then.
#include "platform/pedal.h"
#include "support/physics_fixture.h"

namespace {

// Presses pedals and reads the vehicle's inputs back. The press and release calls act at once,
// while a change of the flag alone waits for the next step. SetUp makes the vehicle first because
// the pedal helper hands its pointer on.
class pedal_input : public test::physics_test {
protected:
    platform::pedal& pedal(const char* kind) {
        auto& o = make(std::string(kind) + "_pedal", {0, 0, 0});
        auto p = std::make_unique<platform::pedal>();
        p->kind = kind;
        p->vehicle = car;
        return static_cast<platform::pedal&>(o.add_component(std::move(p)));
    }
    void SetUp() override {
        physics_test::SetUp();
        ground();
        car = &bus();
    }
    platform::vehicle_controller* car = nullptr;
};

TEST_F(pedal_input, press_and_release_drive_the_matching_input) {
    auto& gas = pedal("gas");
    auto& brk = pedal("brake");
    gas.press_down();
    EXPECT_TRUE(gas.pressing);
    EXPECT_EQ(car->throttle, 1.0f);
    EXPECT_EQ(car->brake, 0.0f);
    brk.press_down();
    EXPECT_EQ(car->brake, 1.0f);
    gas.press_up();
    EXPECT_FALSE(gas.pressing);
    // Releasing one pedal clears just its own input; the brake stays at 1.
    EXPECT_EQ(car->throttle, 0.0f);
    EXPECT_EQ(car->brake, 1.0f);
}

TEST_F(pedal_input, clearing_the_flag_releases_the_input_at_the_next_step) {
    auto& gas = pedal("gas");
    gas.press_down();
    steps(3);
    gas.pressing = false;
    steps(1);
    EXPECT_EQ(car->throttle, 0.0f);
    // Setting the flag from code presses it the same way.
    gas.pressing = true;
    steps(1);
    EXPECT_EQ(car->throttle, 1.0f);
}

TEST_F(pedal_input, a_pedal_never_pressed_leaves_other_inputs_alone) {
    pedal("gas");
    car->throttle = 0.5f;
    steps(5);
    // A pedal that wrote its released state at each step would have set this to 0.
    EXPECT_EQ(car->throttle, 0.5f);
}

TEST_F(pedal_input, a_hidden_pedal_lets_go) {
    auto& gas = pedal("gas");
    gas.press_down();
    gas.owner().set_active(false);
    // No step is run, so the release comes from the deactivation itself.
    EXPECT_EQ(car->throttle, 0.0f);
}

}  // namespace
