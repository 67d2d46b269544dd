// The game's one way to the advertising network: the two corner banners, the current
// interstitial and the run's rewarded video, and the reward hand-shake with the toll
// booth through r_count. One service lives for the whole run, on an object of the
// start-up scene that survives every scene load; callers reach it through `instance`.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/type_registry.h"
#include "platform/ad_network.h"

class AdsService : public engine::component {
public:
    std::string GameID;
    std::string leftbannerAdId;
    std::string rightbannerAdId;
    std::string InterstitialAdID;
    std::string rewarded_Ad_ID;
    std::shared_ptr<platform::banner_view> leftbannerAd;
    std::shared_ptr<platform::banner_view> rightbannerAd;
    std::shared_ptr<platform::interstitial_ad> interstitial;
    platform::rewarded_video* rewardedAd = nullptr;

    // 0 nothing earned yet, 2 a reward earned and not yet used, 1 used by a toll booth.
    // The reward arrives on the network's thread, hence the atomic.
    static inline std::atomic<std::int32_t> r_count{0};
    static inline AdsService* instance = nullptr;

    void leftreqBannerAd();
    void rightreqBannerAd();
    void lefthideBanner();
    void righthideBanner();
    void requestInterstital();
    void ShowInterstitialAd();
    void loadRewardVideo();
    void showVideoAd();

    // Called by the network, on its own thread.
    void HandleOnAdLoaded();
    void HandleOnAdFailedToLoad();
    void HandleOnAdOpened();
    void HandleOnAdClosed();
    void HandleOnAdLeavingApplication();
    void HandleRewardedAdLoaded();
    void HandleRewardedAdFailedToLoad();
    void HandleRewardedAdOpening();
    void HandleRewardedAdClosed();
    void HandleUserEarnedReward();
    void HandleOnRewardAdleavingApp();

    static void describe(engine::type_builder<AdsService>& t);

protected:
    void awake() override;
    void start() override;
    void on_destroy() override;

private:
    std::shared_ptr<platform::banner_view> request_banner(std::shared_ptr<platform::banner_view>& slot,
                                                          const std::string& unit, platform::banner_corner corner);
    platform::ad_network* net_ = nullptr;
};
