// An interstitial of the advertising network: a full-screen advert loaded once and shown
// once. Showing consumes it; the next one is a new interstitial. Made by
// ad_network::create_interstitial.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class ad_network;
struct ad_request;
enum class ad_action;

class interstitial_ad : public std::enable_shared_from_this<interstitial_ad> {
public:
    enum class state { none, loading, loaded, shown, closed, failed };

    // Raised on the network's worker thread at a pump; may be set any time before that.
    std::function<void()> on_loaded;
    std::function<void()> on_failed_to_load;
    std::function<void()> on_opening;
    std::function<void()> on_closed;
    std::function<void()> on_leaving_application;

    interstitial_ad(const interstitial_ad&) = delete;
    interstitial_ad& operator=(const interstitial_ad&) = delete;

    // A fresh or failed interstitial starts loading; any other ignores the request.
    void load(const ad_request& request);
    bool is_loaded() const;
    // Only a loaded interstitial, and only while no other advert is on screen.
    void show();

    state status() const;
    const std::string& unit() const { return unit_; }

private:
    friend class ad_network;
    interstitial_ad(ad_network* network, std::string unit);

    void finish_load_locked(bool filled);
    void act_locked(ad_action action);
    void raise_locked(std::function<void()> interstitial_ad::*slot);

    ad_network* network_;  // null once the network is gone
    std::string unit_;
    state state_ = state::none;
};

std::string_view state_name(interstitial_ad::state s);

}  // namespace platform
