// The autopilot's laws, its level list and its buttons: which way it steers toward a
// target ahead or behind, how fast it may come up to a slower point, which levels
// `--autoplay` words name, and which button it takes for a press. Whole runs through the
// menus and the real levels run as CTest cases of the program.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/headless/autopilot.h"
#include "engine/button.h"
#include "support/engine_fixture.h"

namespace {

using headless::level_choice;

struct steer_case {
    const char* what;
    float lateral, ahead;
    float sign;  // -1 left lock, 0 none, 1 right lock
};

TEST(autopilot_steering, turns_toward_the_side_of_the_target_forward_and_backward) {
    const steer_case cases[] = {
        {"dead ahead", 0.0f, 10.0f, 0.0f},
        {"ahead right", 2.0f, 10.0f, 1.0f},
        {"ahead left", -2.0f, 10.0f, -1.0f},
        // Backing up with right lock swings the tail to the right: the same lock.
        {"behind right", 2.0f, -10.0f, 1.0f},
        {"behind left", -2.0f, -10.0f, -1.0f},
        {"dead behind", 0.0f, -10.0f, 0.0f},
    };
    for (const auto& c : cases) {
        const float s = headless::pursuit_steer(c.lateral, c.ahead, 6.0f, 35.0f);
        if (c.sign == 0.0f)
            EXPECT_FLOAT_EQ(s, 0.0f) << c.what;
        else
            EXPECT_GT(s * c.sign, 0.0f) << c.what;
        EXPECT_LE(std::abs(s), 1.0f) << c.what;
    }
}

TEST(autopilot_steering, a_nearer_or_wider_target_takes_more_lock_up_to_full_lock) {
    const float far = headless::pursuit_steer(1.0f, 20.0f, 6.0f, 35.0f);
    const float near = headless::pursuit_steer(1.0f, 8.0f, 6.0f, 35.0f);
    EXPECT_GT(near, far);
    // Beside the vehicle: more than the wheels can turn.
    EXPECT_FLOAT_EQ(headless::pursuit_steer(3.0f, 0.0f, 6.0f, 35.0f), 1.0f);
    EXPECT_FLOAT_EQ(headless::pursuit_steer(-3.0f, 0.0f, 6.0f, 35.0f), -1.0f);
    // Standing on the target or without a steering angle: wheels straight.
    EXPECT_FLOAT_EQ(headless::pursuit_steer(0.0f, 0.0f, 6.0f, 35.0f), 0.0f);
    EXPECT_FLOAT_EQ(headless::pursuit_steer(2.0f, 5.0f, 6.0f, 0.0f), 0.0f);
}

TEST(autopilot_speed, the_approach_speed_brakes_down_to_the_point_speed_in_the_distance) {
    // v² = v_end² + 2·a·d
    EXPECT_FLOAT_EQ(headless::approach_speed(0.0f, 50.0f, 1.0f), 10.0f);
    EXPECT_FLOAT_EQ(headless::approach_speed(3.0f, 8.0f, 1.0f), 5.0f);
    // At the point (or past it) only its own speed is allowed.
    EXPECT_FLOAT_EQ(headless::approach_speed(3.0f, 0.0f, 1.0f), 3.0f);
    EXPECT_FLOAT_EQ(headless::approach_speed(3.0f, -4.0f, 1.0f), 3.0f);
}

std::vector<std::string> names(const std::vector<level_choice>& ls) {
    std::vector<std::string> out;
    for (auto& l : ls) out.push_back(l.name());
    return out;
}

TEST(autopilot_levels, words_name_one_level_a_mode_or_all_twenty) {
    EXPECT_EQ(names(headless::parse_level_choice({"pick", "1"})), std::vector<std::string>{"pick 1"});
    EXPECT_EQ(names(headless::parse_level_choice({"parking", "10"})), std::vector<std::string>{"parking 10"});
    const auto parking = names(headless::parse_level_choice({"parking"}));
    ASSERT_EQ(parking.size(), 10u);
    EXPECT_EQ(parking.front(), "parking 1");
    EXPECT_EQ(parking.back(), "parking 10");
    const auto all = names(headless::parse_level_choice({"all"}));
    ASSERT_EQ(all.size(), 20u);
    EXPECT_EQ(all.front(), "pick 1");
    EXPECT_EQ(all[9], "pick 10");
    EXPECT_EQ(all[10], "parking 1");
}

TEST(autopilot_levels, words_that_name_no_level_give_nothing) {
    const std::vector<std::vector<std::string>> bad = {
        {},           {"pick", "0"},  {"pick", "11"}, {"pick", "2x"},
        {"pick", ""}, {"drive", "1"}, {"all", "1"},   {"pick", "1", "2"},
    };
    for (const auto& words : bad) {
        std::string shown;
        for (auto& w : words) shown += "'" + w + "' ";
        EXPECT_TRUE(headless::parse_level_choice(words).empty()) << shown;
    }
}

// The autopilot presses only what a player could: a shown, interactable button whose
// click is bound to the method, whatever the button's object is called.
class autopilot_buttons : public test::engine_test {
protected:
    void SetUp() override {
        engine_test::SetUp();
        scene("menu", "{\"objects\": []}");
        boot();
    }
    engine::button& bound(const std::string& name, const std::string& method, test::probe* target) {
        auto& o = rt_->create_object(name);
        auto& b = o.add_component<engine::button>();
        b.click.push_back({target, method, [](engine::component& c) { static_cast<test::probe&>(c).poke(); }});
        return b;
    }
    test::probe& target(const std::string& label) {
        auto& p = rt_->create_object(label).add_component<test::probe>();
        p.label = label;
        return p;
    }
};

TEST_F(autopilot_buttons, finds_the_shown_interactable_button_bound_to_the_method) {
    auto& menu = target("menu");
    bound("hidden", "maintocar", &menu).owner().set_active(false);
    bound("greyed", "maintocar", &menu).interactable = false;
    bound("unbound", "maintocar", nullptr);
    bound("other", "cartomode", &menu);
    auto& play = bound("play", "maintocar", &menu);
    frames(1);
    EXPECT_EQ(headless::find_button(*rt_, "maintocar"), &play);
    EXPECT_EQ(headless::find_button(*rt_, "maintoca"), nullptr);
    EXPECT_EQ(headless::find_button(*rt_, "modetopick"), nullptr);

    // Its panel closing takes it away.
    play.owner().set_active(false);
    EXPECT_EQ(headless::find_button(*rt_, "maintocar"), nullptr);
}

TEST_F(autopilot_buttons, a_destroyed_button_is_not_found) {
    auto& menu = target("menu");
    auto& next = bound("next", "pk_nxtlevel", &menu);
    frames(1);
    ASSERT_EQ(headless::find_button(*rt_, "pk_nxtlevel"), &next);
    rt_->destroy(next.owner());
    EXPECT_EQ(headless::find_button(*rt_, "pk_nxtlevel"), nullptr);
}

}  // namespace
