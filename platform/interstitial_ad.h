// An interstitial of the advertising network: a full-screen advert loaded once and shown
// once. Showing consumes it; the next one is a new interstitial. Made by
// ad_network::create_interstitial.
#pragma once

#include <string>
#include <string_view>

#include "platform/full_screen_ad.h"

namespace platform {

struct ad_request;

class interstitial_ad : public full_screen_ad {
public:
    enum class state { none, loading, loaded, shown, closed, failed };

    // A fresh or failed interstitial starts loading; any other ignores the request.
    void load(const ad_request& request);

    state status() const;
    const std::string& unit() const { return unit_; }

private:
    friend class ad_network;
    interstitial_ad(ad_network* network, std::string unit);

    state status_locked() const;
    void shown_locked() override;
    void closed_locked(bool earned) override;

    std::string unit_;
};

std::string_view state_name(interstitial_ad::state s);

}  // namespace platform
