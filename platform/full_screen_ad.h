// The state machine that an interstitial and the rewarded video share: a full-screen
// advert loads (filled or not, after the network's latency), is shown while no other
// advert is on screen, and is then closed, earned or clicked by the player or by the
// network's auto action. Each kind says what showing counts and what closing leaves
// behind; its events reach the handlers at the network's pumps.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

class ad_network;
enum class ad_action;

class full_screen_ad : public std::enable_shared_from_this<full_screen_ad> {
public:
    // Raised on the network's worker thread at a pump; may be set any time before that,
    // also right after a load.
    std::function<void()> on_loaded;
    std::function<void()> on_failed_to_load;
    std::function<void()> on_opening;
    std::function<void()> on_closed;
    std::function<void()> on_leaving_application;

    full_screen_ad(const full_screen_ad&) = delete;
    full_screen_ad& operator=(const full_screen_ad&) = delete;

    bool is_loaded() const;
    // Only a loaded advert, and only while no other advert is on screen.
    void show();

protected:
    enum class phase { none, loading, loaded, shown, closed, failed };

    explicit full_screen_ad(ad_network* network) : network_(network) {}
    virtual ~full_screen_ad() = default;

    // With the network's mutex held: an empty or failed advert starts loading (true);
    // any other ignores the request.
    bool load_locked();
    void raise_locked(std::function<void()> full_screen_ad::*slot);
    // Reads the slot at delivery, so a handler set after the load still hears the event.
    void raise_locked(std::function<std::function<void()>()> read_slot);

    ad_network* network_;  // null once the network is gone
    phase phase_ = phase::none;

private:
    friend class ad_network;

    // With the network's mutex held: what a showing counts, and what the player's close
    // (earned or not) leaves behind.
    virtual void shown_locked() = 0;
    virtual void closed_locked(bool earned) = 0;

    void finish_load_locked(bool filled);
    void act_locked(ad_action action);

    std::uint64_t shows_ = 0;  // tells an auto action which showing it belongs to
};

}  // namespace platform
