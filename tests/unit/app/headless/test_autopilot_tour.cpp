// The self-playing tour on the real game, frame by frame as a front end runs it: it
// gets through the menu into its first level, drives it, goes on with the next-level
// button, skips a locked level, and comes round to the start after the last.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "app/headless/autopilot_tour.h"
#include "app/headless/scenario.h"
#include "engine/device.h"
#include "engine/runtime.h"
#include "game/flow/mainmanu.h"
#include "support/temp_folder.h"

namespace {

// Coarse frames, as `--autoplay` runs them: a level takes a few thousand of them.
constexpr double frame_dt = 0.32;

class autopilot_tour : public ::testing::Test {
protected:
    void SetUp() override {}
    void TearDown() override {
        tour_.reset();
        ctx_.reset();
    }
    void start(std::vector<headless::level_choice> levels) {
        ctx_ = std::make_unique<headless::scenario_context>(HR_SOURCE_ASSETS, data_, "tour");
        ctx_->start_run("");
        tour_ = std::make_unique<headless::autopilot_tour>(ctx_->rt(), std::move(levels));
        tour_->set_menu_pace(0.0);
        tour_->trace_to(&trace_);
    }
    // Frames until `done`, at most `game_seconds` of them; whether it came.
    template <class Done>
    bool run_until(Done done, double game_seconds) {
        for (double t = 0; t < game_seconds; t += frame_dt) {
            if (done()) return true;
            tour_->frame();
            ctx_->rt().frame(frame_dt);
            ctx_->dev().advance(frame_dt);
            EXPECT_EQ(ctx_->rt().last_error(), "");
        }
        return done();
    }
    support::temp_folder temp_{"hr-tour-test"};
    std::filesystem::path data_ = temp_.path();
    std::ostringstream trace_;
    std::unique_ptr<headless::scenario_context> ctx_;
    std::unique_ptr<headless::autopilot_tour> tour_;
};

TEST_F(autopilot_tour, drives_the_first_level_and_goes_on_to_the_next_with_its_button) {
    start({{1, 1}, {1, 2}});
    ASSERT_TRUE(run_until([&] { return tour_->driving(); }, 60.0)) << trace_.str();
    EXPECT_EQ(ctx_->rt().active_scene(), "gameplay");
    EXPECT_EQ(tour_->current().name(), "pick 1");
    EXPECT_EQ(mainmanu::pk_levelno, 1);

    ASSERT_TRUE(run_until([&] { return tour_->levels_ended() == 1; }, 700.0)) << trace_.str();
    EXPECT_EQ(tour_->levels_completed(), 1) << trace_.str();
    EXPECT_EQ(tour_->current().name(), "pick 2");
    // Straight from the completion panel into the next level, not through the menu.
    ASSERT_TRUE(run_until([&] { return tour_->driving(); }, 30.0)) << trace_.str();
    EXPECT_EQ(mainmanu::pk_levelno, 2);
    EXPECT_EQ(trace_.str().find("gametomain"), std::string::npos) << trace_.str();
}

TEST_F(autopilot_tour, a_locked_level_is_passed_over_and_the_list_comes_round) {
    // A fresh game opens only the first level of each mode.
    start({{1, 3}, {2, 1}});
    ASSERT_TRUE(run_until([&] { return tour_->driving(); }, 90.0)) << trace_.str();
    EXPECT_EQ(tour_->current().name(), "parking 1");
    EXPECT_EQ(mainmanu::formode, 2);
    EXPECT_NE(trace_.str().find("pick 3 is locked"), std::string::npos) << trace_.str();

    // Parking 1 ended, the tour goes back through the menu to the top of its list.
    ASSERT_TRUE(run_until([&] { return tour_->levels_ended() == 1; }, 700.0)) << trace_.str();
    EXPECT_EQ(tour_->current().name(), "pick 3");
    ASSERT_TRUE(run_until([&] { return ctx_->rt().active_scene() == "mainmanu"; }, 30.0)) << trace_.str();
}

}  // namespace
