// What the game takes from its deployment (the operator's settings, not the scenes): the
// two web pages the main menu opens and the advertising identifiers. A run carries it as
// a service, filled by the front end's composition root; without it the menu opens no
// page and the ad service keeps the identifiers its scene gives it.
#pragma once

#include <optional>
#include <string>

struct deployment_settings {
    std::string store_page_url;      // "" opens nothing
    std::string privacy_policy_url;  // "" opens nothing
    // Each one replaces the scene's value when the deployment names it.
    std::optional<std::string> GameID;
    std::optional<std::string> leftbannerAdId;
    std::optional<std::string> rightbannerAdId;
    std::optional<std::string> InterstitialAdID;
    std::optional<std::string> rewarded_Ad_ID;
};
