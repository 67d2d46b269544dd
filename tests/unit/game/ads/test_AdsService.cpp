// The ad service's hold on its banner views: a view replaced by a newer request for the
// same corner leaves the screen, since no hide can reach it afterwards.
#include <gtest/gtest.h>

#include "game/ads/AdsService.h"
#include "platform/ad_network.h"
#include "platform/install_ads.h"
#include "support/engine_fixture.h"

namespace {

class AdsService_instance : public test::engine_test {
protected:
    AdsService& boot_service() {
        scene("start", R"({"objects": [{"name": "AdsService", "components": [{"type": "AdsService"}]}]})");
        engine::runtime_config cfg;
        cfg.assets_dir = root_ / "assets";
        cfg.data_dir = root_ / "data";
        rt_ = std::make_unique<engine::runtime>(cfg, dev_, log_);
        platform::install_ads(*rt_);
        EXPECT_TRUE(rt_->boot()) << rt_->last_error();
        frames(1);
        EXPECT_NE(AdsService::instance, nullptr);
        return *AdsService::instance;
    }
};

TEST_F(AdsService_instance, a_replaced_banner_view_is_destroyed_and_the_other_corner_kept) {
    auto& ads = boot_service();
    ads.leftreqBannerAd();
    ads.rightreqBannerAd();
    frames(60);
    auto old_left = ads.leftbannerAd;
    auto right = ads.rightbannerAd;
    ASSERT_EQ(old_left->status(), platform::banner_view::state::shown);

    ads.leftreqBannerAd();
    EXPECT_EQ(old_left->status(), platform::banner_view::state::destroyed);
    EXPECT_NE(ads.leftbannerAd, old_left);
    EXPECT_EQ(right->status(), platform::banner_view::state::shown);
}

TEST_F(AdsService_instance, the_instance_is_let_go_with_its_run) {
    boot_service();
    rt_.reset();
    EXPECT_EQ(AdsService::instance, nullptr);
}

}  // namespace
