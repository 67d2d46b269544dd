// The banner toggle.
#include "game/ads/AdOnOff.h"

#include "engine/runtime.h"
#include "game/ads/AdsService.h"

void AdOnOff::describe(engine::type_builder<AdOnOff>&) {}

void AdOnOff::on_enable() {
    if (auto* ads = AdsService::instance) {
        ads->leftreqBannerAd();
        ads->rightreqBannerAd();
        ads->ShowInterstitialAd();
    }
}

void AdOnOff::on_disable() {
    if (auto* ads = AdsService::instance) {
        ads->righthideBanner();
        ads->lefthideBanner();
    }
}

// The first showing lets the game run again even when it was paused, so this never sits
// on a pause panel.
void AdOnOff::start() { rt().set_time_scale(1.0); }

HR_COMPONENT(AdOnOff)
