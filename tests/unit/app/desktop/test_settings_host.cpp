// The client's settings: F3 opens the panel (and pauses a level), a key chosen in the
// panel is bound and written to controls.txt, and the settings reach the vehicle, the
// camera and the minimap every frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/desktop/input_actions.h"
#include "app/desktop/minimap_overlay.h"
#include "app/desktop/settings_host.h"
#include "app/desktop/ui_layer.h"
#include "app/headless/scenario.h"
#include "engine/type_registry.h"
#include "platform/follow_camera.h"
#include "platform/vehicle_controller.h"
#include "support/temp_folder.h"

namespace {

// A key pressed, by its name in the bindings.
bool press(desktop::settings_host& host, const char* key, engine::runtime& rt, desktop::input_actions& input) {
    // The first flag means pressed and the second marks a repeat from a held key, so this is a
    // fresh press. The result tells whether the host took the key; false leaves it to the game.
    return host.key(key, true, false, rt, input);
}

TEST(settings_host, f3_opens_the_panel_and_a_rebound_key_is_written) {
    const support::temp_folder dir_temp{"hr-settings-host"};
    const std::filesystem::path dir = dir_temp.path();
    {
        auto& types = engine::type_registry::instance();
        // The registry is one instance for the whole process, so these values are set before the
        // run starts and don't depend on what another test left there.
        for (const char* f : {"formode", "pk_levelno", "forbus"})
            types.find_static("mainmanu", f)->set(nlohmann::json(1));
        headless::scenario_context ctx(HR_SOURCE_ASSETS, dir / "data", "settings");
        ctx.start_run("gameplay");
        auto& rt = ctx.rt();
        desktop::input_actions input;
        desktop::minimap_overlay map;
        desktop::settings_host host;
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // load reads it.
        std::ofstream(dir / "settings.json")
            << R"({"steering_help": false, "minimap": "heading_up", "camera_smoothing": 0.8})";
        host.load(dir / "settings.json", dir / "controls.txt");
        // controls.txt doesn't exist yet, and that is no error.
        EXPECT_EQ(host.message(), "");

        // Settings travel by two routes: the minimap and cameras get theirs here, while the
        // steering help goes to the input and reaches the vehicle only when input.apply runs.
        // Hence the vehicle still has its old value just below.
        host.apply(rt, input, map, nullptr);
        auto* car = rt.find_all<platform::vehicle_controller>().front();
        EXPECT_TRUE(car->steering_help) << "the vehicle takes the choice from the input, at its next frame";
        input.apply(rt, desktop::ui_layer{nullptr}, {}, {1280, 720}, 1.0 / 60.0);
        EXPECT_FALSE(car->steering_help);
        EXPECT_TRUE(map.heading_up());
        for (auto* c : rt.find_all<platform::follow_camera>()) EXPECT_FLOAT_EQ(c->smoothing, 0.8f);

        EXPECT_TRUE(press(host, "F3", rt, input));
        EXPECT_TRUE(host.panel().is_open());
        EXPECT_TRUE(host.key("F3", true, true, rt, input)) << "F3 held down";
        EXPECT_TRUE(host.panel().is_open()) << "a held F3 does not close it again";
        EXPECT_DOUBLE_EQ(rt.time_scale(), 0.0) << "the level waits behind the panel";
        // No action has been chosen yet, so W is swallowed without being bound to anything.
        EXPECT_TRUE(press(host, "W", rt, input)) << "the game does not see keys meant for the panel";
        // Choosing an action makes the panel wait for a key; the next press becomes its binding.
        host.panel().choose(desktop::action::horn);
        EXPECT_TRUE(press(host, "J", rt, input));
        // The list is compared whole, so J must replace the horn's earlier keys and not join them.
        EXPECT_EQ(input.bindings().keys(desktop::action::horn), std::vector<std::string>{"J"});
        // No save is called in between: the key press itself must have written the file.
        std::ifstream in(dir / "controls.txt");
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_NE(text.str().find("horn = J"), std::string::npos) << text.str();
        // The rebinding ended with J, so Escape now closes the panel and isn't taken as a key to
        // bind.
        EXPECT_TRUE(press(host, "Escape", rt, input));
        EXPECT_FALSE(host.panel().is_open());
        EXPECT_FALSE(press(host, "W", rt, input)) << "closed: keys go to the game again";
    }
}

TEST(settings_host, a_bad_settings_file_says_so_and_keeps_the_defaults) {
    const support::temp_folder dir_temp{"hr-settings-host"};
    const std::filesystem::path dir = dir_temp.path();
    std::ofstream(dir / "settings.json") << "not json at all";
    desktop::settings_host host;
    // Text that isn't JSON must not stop the load; the host carries on with defaults and keeps the
    // reason in its message.
    host.load(dir / "settings.json", dir / "controls.txt");
    EXPECT_NE(host.message().find("default settings"), std::string::npos) << host.message();
    EXPECT_EQ(host.settings(), desktop::player_settings{});
}

}  // namespace
