// The start-up loader. The menu opens after three seconds whether or not any advert
// arrived: nothing here waits on the network.
#include "game/flow/startgamee.h"

#include "engine/runtime.h"
#include "game/ads/AdsService.h"

void startgamee::describe(engine::type_builder<startgamee>&) {}

void startgamee::start() {
    if (auto* ads = AdsService::instance) {
        ads->requestInterstital();
        ads->loadRewardVideo();
    }
    begin(loadlevel());
}

engine::sequence startgamee::loadlevel() {
    co_await engine::wait(3.0);
    if (auto* ads = AdsService::instance) {
        ads->leftreqBannerAd();
        ads->rightreqBannerAd();
    }
    rt().load_scene("mainmanu");
}

HR_COMPONENT(startgamee)
