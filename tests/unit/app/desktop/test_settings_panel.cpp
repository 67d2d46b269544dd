// The settings panel's key rebinding: Escape keeps the old keys, a new key replaces them,
// and a key two actions share is named as a clash.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/desktop/settings_panel.h"

namespace {

TEST(settings_panel, a_pressed_key_rebinds_the_chosen_action_and_shows_a_clash) {
    using desktop::action;
    desktop::input_bindings b;
    desktop::settings_panel p;
    EXPECT_EQ(p.take_key("J", b), desktop::settings_panel::none) << "nothing chosen";
    EXPECT_EQ(desktop::settings_panel::conflicts(b, action::horn), "");
    p.choose(action::horn);
    EXPECT_TRUE(p.waiting());
    EXPECT_EQ(p.take_key("Escape", b), desktop::settings_panel::none);
    EXPECT_FALSE(p.waiting());
    EXPECT_EQ(b.keys(action::horn), (std::vector<std::string>{"H", "Space"})) << "Escape keeps the old keys";
    p.choose(action::horn);
    EXPECT_EQ(p.take_key("E", b), desktop::settings_panel::keys);
    EXPECT_EQ(b.keys(action::horn), std::vector<std::string>{"E"});
    EXPECT_EQ(b.actions_for("e").size(), 2u) << "both still fire";
    EXPECT_EQ(desktop::settings_panel::conflicts(b, action::horn), "engine start / stop");
    EXPECT_EQ(desktop::settings_panel::conflicts(b, action::engine), "horn (hold)");
}

}  // namespace
