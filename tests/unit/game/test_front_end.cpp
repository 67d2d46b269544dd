// The front ends' door into the game: every named action stands for a handler the shipped
// scenes really bind, so a renamed handler fails here instead of leaving a key or the
// autopilot pressing nothing; and the level's pause, resume, route and selection are read
// from the running game.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "app/headless/scenario.h"
#include "engine/runtime.h"
#include "engine/type_registry.h"
#include "game/front_end.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Every handler name a button of the shipped scenes binds.
std::set<std::string> bound_methods() {
    // A set, because many buttons may bind the same handler and only its presence matters.
    std::set<std::string> out;
    // A std::function rather than a plain lambda, since the walk calls itself for nested values.
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
        if (j.is_object()) {
            // Takes a string under the key "method" at any depth, so a click entry with "method":
            // "toggle" adds "toggle".
            if (auto m = j.find("method"); m != j.end() && m->is_string()) out.insert(m->get<std::string>());
            for (auto& [k, v] : j.items()) walk(v);
        } else if (j.is_array()) {
            for (auto& v : j) walk(v);
        }
    };
    // With exceptions off, a file that does not parse yields a discarded value, neither object nor
    // array, so it adds no names instead of ending the test.
    for (auto& e : fs::recursive_directory_iterator(fs::path(HR_SOURCE_ASSETS) / "scenes"))
        if (e.path().extension() == ".json") walk(nlohmann::json::parse(std::ifstream(e.path()), nullptr, false));
    return out;
}

// Looks through every registered component type, so it tells that some type has the handler, not
// that the button's own target does.
bool registered_method(const std::string& name) {
    for (const auto* t : engine::type_registry::instance().all())
        if (t->methods.count(name)) return true;
    return false;
}

TEST(front_end, every_action_and_level_button_names_a_handler_the_scenes_bind) {
    const auto bound = bound_methods();
    // With no names collected, each check below would fail for the same reason; stopping here
    // reports the cause once.
    ASSERT_FALSE(bound.empty());
    using front_end::action;
    // The loop relies on the actions being numbered from 0 without gaps and on parking_to_mode
    // being the last; an action added after it would go unchecked.
    for (int i = 0; i <= static_cast<int>(action::parking_to_mode); ++i) {
        const std::string h = front_end::handler(static_cast<action>(i));
        EXPECT_TRUE(bound.count(h)) << "action " << i << ": no button binds '" << h << "'";
        EXPECT_TRUE(registered_method(h)) << "action " << i << ": no component has a handler '" << h << "'";
    }
    // Level buttons are named from mode and level, so each pair in both modes is checked from
    // level 1 up to and including levels_per_mode.
    for (int mode : {1, 2})
        for (int level = 1; level <= front_end::levels_per_mode; ++level) {
            const std::string h = front_end::level_button({mode, level});
            EXPECT_TRUE(bound.count(h) && registered_method(h)) << h;
        }
}

class front_end_run : public ::testing::Test {
protected:
    void SetUp() override { ctx_ = std::make_unique<headless::scenario_context>(HR_SOURCE_ASSETS, data_, "front_end"); }
    // The context goes before the temporary folder it was given as its data folder.
    void TearDown() override { ctx_.reset(); }
    support::temp_folder temp_{"hr-front-end"};
    // Initialised from temp_, so it must stay declared after it.
    fs::path data_ = temp_.path();
    std::unique_ptr<headless::scenario_context> ctx_;
};

TEST_F(front_end_run, outside_a_level_there_is_nothing_to_pause_drive_or_end) {
    ctx_->start_run("");
    auto& rt = ctx_->rt();
    EXPECT_FALSE(front_end::level_running(rt));
    EXPECT_FALSE(front_end::pause_level(rt));
    EXPECT_FALSE(front_end::resume_level(rt));
    EXPECT_EQ(front_end::level_vehicle(rt), nullptr);
    EXPECT_EQ(front_end::player(rt), nullptr);
    EXPECT_TRUE(front_end::level_route(rt).empty());
    EXPECT_FALSE(front_end::level_completed(rt) || front_end::level_failed(rt) || front_end::toll_waiting(rt));
}

TEST_F(front_end_run, a_chosen_level_runs_with_its_vehicle_and_route_and_pauses_and_resumes_once) {
    for (const front_end::level_choice lc : {front_end::level_choice{1, 1}, front_end::level_choice{2, 4}}) {
        SCOPED_TRACE(lc.name());
        ctx_->end_run();  // the statics back to their start values
        // The choice has to come after end_run, which would wipe it, and before start_run, which
        // loads the level scene that depends on it.
        front_end::choose_level(lc);
        EXPECT_EQ(front_end::chosen_level().mode, lc.mode);
        EXPECT_EQ(front_end::chosen_level().level, lc.level);
        ctx_->start_run(front_end::level_scene);
        auto& rt = ctx_->rt();
        ASSERT_TRUE(front_end::level_running(rt));
        ASSERT_NE(front_end::level_vehicle(rt), nullptr);
        EXPECT_EQ(front_end::player(rt), ctx_->find_player());
        EXPECT_GT(front_end::level_route(rt).size(), 2u);
        if (lc.mode == 2) {
            EXPECT_EQ(front_end::chances_left(rt), 3);
        }

        // Each call reports whether it changed anything: resume fails while running, pause
        // succeeds once and then fails, and resume likewise, with the time scale going 1, 0, 1.
        EXPECT_FALSE(front_end::resume_level(rt)) << "not paused";
        ASSERT_TRUE(front_end::pause_level(rt));
        EXPECT_DOUBLE_EQ(rt.time_scale(), 0.0);
        EXPECT_FALSE(front_end::pause_level(rt)) << "already paused";
        ASSERT_TRUE(front_end::resume_level(rt));
        EXPECT_DOUBLE_EQ(rt.time_scale(), 1.0);
        EXPECT_FALSE(front_end::resume_level(rt));
    }
}

TEST_F(front_end_run, the_sound_switch_is_the_menus_own) {
    ctx_->start_run("");
    const auto* forsound = engine::type_registry::instance().find_static("mainmanu", "forsound");
    ASSERT_NE(forsound, nullptr);
    EXPECT_FALSE(front_end::sound_switched_off());
    // The flag is inverted: true means the sound is off. Setting it through the registry shows
    // that front_end reads the menu's own static and keeps no copy.
    forsound->set(true);
    EXPECT_TRUE(front_end::sound_switched_off());
    // The static belongs to the whole process, so it is put back before the test ends.
    forsound->set(false);
}

}  // namespace
