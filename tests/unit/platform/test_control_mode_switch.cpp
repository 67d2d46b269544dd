// The control-mode switch shows one scheme's controls and lets only its input steer.
#include "platform/control_mode_switch.h"
#include "support/physics_fixture.h"

namespace {

class control_mode_switch : public test::physics_test {
protected:
    void SetUp() override {
        physics_test::SetUp();
        car = &bus();
        // The order matters: the index in `controls` is also the scheme's number, 0 for touch, 1
        // for tilt, 2 for wheel and 3 for joystick. The expected lists of shown() are read that
        // way.
        for (const char* n : {"arrows", "tilt_hint", "wheel", "stick"}) controls.push_back(&make(n, {0, 0, 0}));
    }
    platform::control_mode_switch& make_switch(int start, bool pre_select = false, int pre = 0) {
        auto& o = make("canGroup", {0, 0, 0});
        // Keeps the switch from waking when it is added. It wakes at set_active(true) below, after
        // a scheme may have been selected.
        o.set_active(false);
        auto s = std::make_unique<platform::control_mode_switch>();
        s->vehicle = car;
        s->touch_controls = {controls[0]};
        s->tilt_controls = {controls[1]};
        s->wheel_controls = {controls[2]};
        s->joystick_controls = {controls[3]};
        s->start_scheme = start;
        auto& sw = static_cast<platform::control_mode_switch&>(o.add_component(std::move(s)));
        if (pre_select) sw.select(pre);
        o.set_active(true);
        return sw;
    }
    std::vector<bool> shown() {
        std::vector<bool> out;
        for (auto* c : controls) out.push_back(c->active_self());
        return out;
    }
    platform::vehicle_controller* car = nullptr;
    std::vector<engine::object*> controls;
};

TEST_F(control_mode_switch, selecting_shows_only_that_schemes_controls) {
    auto& sw = make_switch(2);
    EXPECT_EQ(sw.scheme(), 2);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true, false}));
    sw.select(3);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false, true}));
    // The schemes run from 0 to 3, so 7 is refused and both the scheme and the controls stay as
    // select(3) left them.
    sw.select(7);
    EXPECT_EQ(sw.scheme(), 3) << "an unknown scheme changes nothing";
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false, true}));
}

TEST_F(control_mode_switch, a_scheme_selected_before_the_switch_wakes_is_kept) {
    // Starts with scheme 0 but selects 1 while the switch is still asleep; waking must not put the
    // start scheme back.
    auto& sw = make_switch(0, true, 1);
    EXPECT_EQ(sw.scheme(), 1);
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false, false}));
}

TEST_F(control_mode_switch, only_the_selected_schemes_input_steers) {
    auto& sw = make_switch(0);
    // Scheme 0 is selected, so the tilt value is dropped and not kept for later.
    sw.set_steer_input(platform::control_mode_switch::tilt, 0.7f);
    EXPECT_EQ(car->steer, 0.0f);
    sw.set_steer_input(platform::control_mode_switch::touch_buttons, -0.4f);
    EXPECT_FLOAT_EQ(car->steer, -0.4f);
    sw.select(platform::control_mode_switch::tilt);
    EXPECT_EQ(car->steer, 0.0f) << "a new scheme starts centred";
    // Input beyond full lock is limited: 3.0 steers at 1.0.
    sw.set_steer_input(platform::control_mode_switch::tilt, 3.0f);
    EXPECT_FLOAT_EQ(car->steer, 1.0f);
}

}  // namespace
