// The rewarded video of the advertising network: one object for the whole run that loads a
// video for a unit, shows it, and tells whether the player earned the reward. Showing
// consumes the video; after it closes the object is empty until the next load. Reached
// through ad_network::rewarded.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/full_screen_ad.h"

namespace platform {

struct ad_request;

class rewarded_video : public full_screen_ad {
public:
    enum class state { none, loading, loaded, shown, failed };

    // Raised before on_closed, and only when the player earned the reward.
    std::function<void()> on_reward_earned;

    // Starts loading when empty or after a failure; ignored while a video is loading,
    // ready or on screen.
    void load(const ad_request& request, std::string unit);

    state status() const;
    std::string unit() const;

private:
    friend class ad_network;
    explicit rewarded_video(ad_network* network) : full_screen_ad(network) {}

    state status_locked() const;
    void shown_locked() override;
    void closed_locked(bool earned) override;

    std::string unit_;
};

std::string_view state_name(rewarded_video::state s);

}  // namespace platform
