// The run's rewarded video: one object, loaded, shown and emptied again by each close. The
// reward is raised only when the player earned it, always before the close.
#include "platform/rewarded_video.h"

#include <mutex>
#include <utility>

#include "platform/ad_network.h"

namespace platform {

void rewarded_video::load(const ad_request&, std::string unit) {
    if (!network_) return;
    std::lock_guard lock(network_->mutex_);
    if (phase_ != phase::none && phase_ != phase::failed) return;
    unit_ = std::move(unit);
    load_locked();
}

void rewarded_video::shown_locked() { ++network_->counters_.videos_shown; }

void rewarded_video::closed_locked(bool earned) {
    phase_ = phase::none;
    // Read at delivery: the game subscribes right after asking for the load.
    if (earned) raise_locked([this] { return on_reward_earned; });
    raise_locked(&rewarded_video::on_closed);
}

rewarded_video::state rewarded_video::status_locked() const {
    switch (phase_) {
        case phase::none:
        case phase::closed:
            return state::none;
        case phase::loading:
            return state::loading;
        case phase::loaded:
            return state::loaded;
        case phase::shown:
            return state::shown;
        case phase::failed:
            return state::failed;
    }
    return state::none;
}

rewarded_video::state rewarded_video::status() const {
    if (!network_) return status_locked();
    std::lock_guard lock(network_->mutex_);
    return status_locked();
}

std::string rewarded_video::unit() const {
    if (!network_) return unit_;
    std::lock_guard lock(network_->mutex_);
    return unit_;
}

std::string_view state_name(rewarded_video::state s) {
    switch (s) {
        case rewarded_video::state::none:
            return "none";
        case rewarded_video::state::loading:
            return "loading";
        case rewarded_video::state::loaded:
            return "loaded";
        case rewarded_video::state::shown:
            return "shown";
        case rewarded_video::state::failed:
            return "failed";
    }
    return "none";
}

}  // namespace platform
