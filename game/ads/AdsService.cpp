// The ad service. Its log lines are read by whoever checks the adverts of a build, so
// they stay word for word as they are.
#include "game/ads/AdsService.h"

#include "engine/diagnostic_log.h"
#include "engine/runtime.h"
#include "game/deployment_settings.h"

namespace {
// The standard banner size.
constexpr int banner_width = 320;
constexpr int banner_height = 50;
}  // namespace

void AdsService::describe(engine::type_builder<AdsService>& t) {
    t.field("GameID", &AdsService::GameID);
    t.field("leftbannerAdId", &AdsService::leftbannerAdId);
    t.field("rightbannerAdId", &AdsService::rightbannerAdId);
    t.field("InterstitialAdID", &AdsService::InterstitialAdID);
    t.field("rewarded_Ad_ID", &AdsService::rewarded_Ad_ID);
    // Registering captures the value r_count holds at that moment, and reset_statics() stores it
    // back. For the instance pointer a reset means null.
    t.static_field("r_count", &AdsService::r_count);
    t.static_field("instance", &AdsService::instance);
    // These strings are what scene bindings look up in bind_handlers(), so renaming one breaks
    // every button bound to it.
    t.method("leftreqBannerAd", &AdsService::leftreqBannerAd);
    t.method("rightreqBannerAd", &AdsService::rightreqBannerAd);
    t.method("lefthideBanner", &AdsService::lefthideBanner);
    t.method("righthideBanner", &AdsService::righthideBanner);
    t.method("requestInterstital", &AdsService::requestInterstital);
    t.method("ShowInterstitialAd", &AdsService::ShowInterstitialAd);
    t.method("loadRewardVideo", &AdsService::loadRewardVideo);
    t.method("showVideoAd", &AdsService::showVideoAd);
}

// ---- creation -----------------------------------------------------------------------------

void AdsService::awake() {
    // A second copy exists only if the start-up scene was loaded again; the first one
    // keeps the adverts and the hand-shake.
    if (instance && instance != this) {
        // Returns before touching any other member; on_destroy() then sees that instance is
        // another object and leaves the first copy's callbacks alone.
        rt().destroy(owner());
        return;
    }
    instance = this;
    rt().keep_across_loads(owner());
    net_ = rt().service<platform::ad_network>();
    // Points at an object the network owns, so it is never deleted here. It stays null when there
    // is no ad network.
    if (net_) rewardedAd = &net_->rewarded();
    // The identifiers belong to the deployment, not to the scene.
    if (auto* cfg = rt().service<deployment_settings>()) {
        // An identifier the deployment leaves unset keeps the scene's value, but one set to an
        // empty string still replaces it. This has to be done before start(), which hands GameID
        // to the network.
        auto take = [](const std::optional<std::string>& value, std::string& field) {
            if (value) field = *value;
        };
        take(cfg->GameID, GameID);
        take(cfg->leftbannerAdId, leftbannerAdId);
        take(cfg->rightbannerAdId, rightbannerAdId);
        take(cfg->InterstitialAdID, InterstitialAdID);
        take(cfg->rewarded_Ad_ID, rewarded_Ad_ID);
    }
}

void AdsService::start() {
    r_count.store(0);
    if (net_) net_->initialize(GameID);
}

void AdsService::on_destroy() {
    if (instance != this) return;
    // Cleared so that users such as AdOnOff, which test the pointer before each use, skip their
    // calls from now on.
    instance = nullptr;
    // The rewarded video is the network's and outlives this service: it must not call
    // back into it.
    if (rewardedAd) {
        rewardedAd->on_loaded = nullptr;
        rewardedAd->on_failed_to_load = nullptr;
        rewardedAd->on_opening = nullptr;
        rewardedAd->on_closed = nullptr;
        rewardedAd->on_reward_earned = nullptr;
        rewardedAd->on_leaving_application = nullptr;
    }
}

// ---- banners --------------------------------------------------------------------------------

std::shared_ptr<platform::banner_view> AdsService::request_banner(std::shared_ptr<platform::banner_view>& slot,
                                                                  const std::string& unit,
                                                                  platform::banner_corner corner) {
    // The callers have checked net_ already, so it is used here without a test.
    auto view = net_->create_banner(unit, banner_width, banner_height, corner);
    // The view it replaces would stay on screen for good, out of reach of any hide.
    if (slot) slot->destroy();
    // The slot is the caller's left or right member. Keeping the view there is what lets the hide
    // methods and the next request reach it.
    slot = view;
    // The callbacks are in place before load(), so an early result is not missed.
    view->on_loaded = [this] { HandleOnAdLoaded(); };
    view->on_failed_to_load = [this] { HandleOnAdFailedToLoad(); };
    view->load(net_->build_request());
    return view;
}

// Each call makes a new view in place of the last, so repeated calls do not stack banners in the
// corner.
void AdsService::leftreqBannerAd() {
    if (net_) request_banner(leftbannerAd, leftbannerAdId, platform::banner_corner::top_left);
}

void AdsService::rightreqBannerAd() {
    if (net_) request_banner(rightbannerAd, rightbannerAdId, platform::banner_corner::top_right);
}

// The hidden view stays in its slot until the next request destroys it. Without an earlier request
// this does nothing.
void AdsService::lefthideBanner() {
    if (leftbannerAd) leftbannerAd->hide();
}

void AdsService::righthideBanner() {
    if (rightbannerAd) rightbannerAd->hide();
}

// ---- interstitial ---------------------------------------------------------------------------

void AdsService::requestInterstital() {
    if (!net_) return;
    // Replaces the held interstitial, loaded or not, so a call made while one is ready gives that
    // one up and waits for a new load.
    interstitial = net_->create_interstitial(InterstitialAdID);
    interstitial->on_loaded = [this] { HandleOnAdLoaded(); };
    interstitial->on_failed_to_load = [this] { HandleOnAdFailedToLoad(); };
    interstitial->on_opening = [this] { HandleOnAdOpened(); };
    interstitial->on_closed = [this] { HandleOnAdClosed(); };
    interstitial->on_leaving_application = [this] { HandleOnAdLeavingApplication(); };
    interstitial->load(net_->build_request());
}

void AdsService::ShowInterstitialAd() {
    // When nothing is loaded this does nothing and starts no load, so requestInterstital() must
    // have been called early enough beforehand.
    if (interstitial && interstitial->is_loaded()) interstitial->show();
}

// ---- rewarded video -------------------------------------------------------------------------

void AdsService::loadRewardVideo() {
    if (!net_ || !rewardedAd) return;
    rewardedAd->load(net_->build_request(), rewarded_Ad_ID);
    // The handlers are assigned, not added, so loading again replaces them. The network's object
    // outlives this service, so a callback added to this list must also be cleared in
    // on_destroy().
    rewardedAd->on_loaded = [this] { HandleRewardedAdLoaded(); };
    rewardedAd->on_closed = [this] { HandleRewardedAdClosed(); };
    rewardedAd->on_opening = [this] { HandleRewardedAdOpening(); };
    rewardedAd->on_failed_to_load = [this] { HandleRewardedAdFailedToLoad(); };
    rewardedAd->on_reward_earned = [this] { HandleUserEarnedReward(); };
    rewardedAd->on_leaving_application = [this] { HandleOnRewardAdleavingApp(); };
}

void AdsService::showVideoAd() {
    // A video that is not ready is only logged; the caller has to use loadRewardVideo() and try
    // again later.
    if (rewardedAd && rewardedAd->is_loaded())
        rewardedAd->show();
    else
        rt().log().write("Rewarded Video ad not loaded");
}

// ---- events ---------------------------------------------------------------------------------

void AdsService::HandleOnAdLoaded() {}
// Shared by both banners and the interstitial. A failed load is not retried, so the next attempt
// comes with the next request.
void AdsService::HandleOnAdFailedToLoad() {}
void AdsService::HandleOnAdOpened() {}
// Only the interstitial is wired to this handler. Closing one requests the next, so after the
// first request each showing prepares its successor.
void AdsService::HandleOnAdClosed() { requestInterstital(); }
void AdsService::HandleOnAdLeavingApplication() {}

void AdsService::HandleRewardedAdLoaded() { rt().log().write("Video Loaded"); }
void AdsService::HandleRewardedAdFailedToLoad() { rt().log().write("Video not loaded"); }
void AdsService::HandleRewardedAdOpening() { rt().log().write("Video Loading"); }
// In the log these words mark the closing of a video, with or without a reward; a failed load
// writes "Video not loaded". No new video is loaded here, so that takes another loadRewardVideo()
// call.
void AdsService::HandleRewardedAdClosed() { rt().log().write("Video Loading failed"); }
// Stores 2 instead of adding, so two rewards in a row still leave 2. start() sets the count to 0,
// and closing the video does not change it.
void AdsService::HandleUserEarnedReward() { r_count.store(2); }
void AdsService::HandleOnRewardAdleavingApp() { rt().log().write("when user clicks the video and open a new window"); }

HR_COMPONENT(AdsService)
