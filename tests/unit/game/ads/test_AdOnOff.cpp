// The banner toggle and the pause: only the first showing of its object lets a paused
// game run again.
#include <gtest/gtest.h>

#include "game/ads/AdOnOff.h"
#include "platform/ad_network.h"
#include "platform/install_ads.h"
#include "support/engine_fixture.h"

namespace {

// Boots the real ad service in a temporary scene and follows one panel through show, hide and show
// again. The time scale shows whether a showing lifted the pause, and the network's counters show
// how many banners it asked for.
class AdOnOff : public test::engine_test {
protected:
    engine::runtime& boot_with_ads() {
        engine::runtime_config cfg;
        cfg.assets_dir = root_ / "assets";
        cfg.data_dir = root_ / "data";
        rt_ = std::make_unique<engine::runtime>(cfg, dev_, log_);
        // Installed before boot, so the ad network is in place when the scene's objects start.
        platform::install_ads(*rt_);
        EXPECT_TRUE(rt_->boot()) << rt_->last_error();
        return *rt_;
    }
};

TEST_F(AdOnOff, only_the_first_showing_unpauses_and_every_showing_asks_for_banners) {
    scene("level", R"({"objects": [
        {"name": "AdsService", "components": [{"type": "AdsService"}]},
        {"name": "panel", "active": false, "components": [{"type": "AdOnOff"}]}
    ]})");
    auto& rt = boot_with_ads();
    frames(1);
    auto* panel = rt.find_object("/panel");
    ASSERT_NE(panel, nullptr);
    auto& net = *rt.service<platform::ad_network>();

    // A time scale of 0 stands for the paused game.
    rt.set_time_scale(0);
    panel->set_active(true);
    rt.run_pending_starts();
    EXPECT_EQ(rt.time_scale(), 1.0);
    EXPECT_EQ(net.counters().banners_created, 2);

    panel->set_active(false);
    EXPECT_EQ(net.banner_state(platform::banner_corner::top_left), platform::banner_view::state::hidden);
    EXPECT_EQ(net.banner_state(platform::banner_corner::top_right), platform::banner_view::state::hidden);

    rt.set_time_scale(0);
    panel->set_active(true);
    frames(1);
    EXPECT_EQ(rt.time_scale(), 0.0);
    // The counter adds up creations and hiding takes none away: two corners per showing, so 2 + 2
    // = 4.
    EXPECT_EQ(net.counters().banners_created, 4);
}

}  // namespace
