// The rewarded video of the advertising network: one object for the whole run that loads a
// video for a unit, shows it, and tells whether the player earned the reward. Showing
// consumes the video; after it closes the object is empty until the next load. Reached
// through ad_network::rewarded.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class ad_network;
struct ad_request;
enum class ad_action;

class rewarded_video : public std::enable_shared_from_this<rewarded_video> {
public:
    enum class state { none, loading, loaded, shown, failed };

    // Raised on the network's worker thread at a pump; may be set any time before that,
    // also right after load().
    std::function<void()> on_loaded;
    std::function<void()> on_failed_to_load;
    std::function<void()> on_opening;
    std::function<void()> on_closed;
    std::function<void()> on_reward_earned;
    std::function<void()> on_leaving_application;

    rewarded_video(const rewarded_video&) = delete;
    rewarded_video& operator=(const rewarded_video&) = delete;

    // Starts loading when empty or after a failure; ignored while a video is loading,
    // ready or on screen.
    void load(const ad_request& request, std::string unit);
    bool is_loaded() const;
    // Only a loaded video, and only while no other advert is on screen.
    void show();

    state status() const;
    std::string unit() const;

private:
    friend class ad_network;
    explicit rewarded_video(ad_network* network) : network_(network) {}

    void finish_load_locked(bool filled);
    void act_locked(ad_action action);
    void raise_locked(std::function<void()> rewarded_video::*slot);

    ad_network* network_;  // null once the network is gone
    std::string unit_;
    state state_ = state::none;
    std::uint64_t shows_ = 0;  // tells an auto action which showing it belongs to
};

std::string_view state_name(rewarded_video::state s);

}  // namespace platform
