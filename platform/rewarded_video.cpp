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
    if (state_ != state::none && state_ != state::failed) return;
    unit_ = std::move(unit);
    state_ = state::loading;
    const bool filled = network_->fill_;
    network_->schedule_locked(network_->latency_, [self = weak_from_this(), filled] {
        if (auto video = self.lock()) video->finish_load_locked(filled);
    });
}

void rewarded_video::finish_load_locked(bool filled) {
    state_ = filled ? state::loaded : state::failed;
    raise_locked(filled ? &rewarded_video::on_loaded : &rewarded_video::on_failed_to_load);
}

bool rewarded_video::is_loaded() const {
    if (!network_) return false;
    std::lock_guard lock(network_->mutex_);
    return state_ == state::loaded;
}

void rewarded_video::show() {
    if (!network_) return;
    std::lock_guard lock(network_->mutex_);
    if (state_ != state::loaded || network_->screen_taken_locked()) return;
    state_ = state::shown;
    const auto showing = ++shows_;
    ++network_->counters_.videos_shown;
    network_->schedule_locked(0.0, [self = weak_from_this()] {
        if (auto video = self.lock()) video->raise_locked(&rewarded_video::on_opening);
    });
    if (network_->auto_action_ != ad_action::none) {
        network_->schedule_locked(network_->auto_after_,
                                  [self = weak_from_this(), action = network_->auto_action_, showing] {
                                      auto video = self.lock();
                                      if (video && video->shows_ == showing) video->act_locked(action);
                                  });
    }
}

void rewarded_video::act_locked(ad_action action) {
    if (state_ != state::shown) return;
    switch (action) {
        case ad_action::earn:
            state_ = state::none;
            raise_locked(&rewarded_video::on_reward_earned);
            raise_locked(&rewarded_video::on_closed);
            break;
        case ad_action::close:
            state_ = state::none;
            raise_locked(&rewarded_video::on_closed);
            break;
        case ad_action::click: raise_locked(&rewarded_video::on_leaving_application); break;
        case ad_action::none: break;
    }
}

rewarded_video::state rewarded_video::status() const {
    if (!network_) return state_;
    std::lock_guard lock(network_->mutex_);
    return state_;
}

std::string rewarded_video::unit() const {
    if (!network_) return unit_;
    std::lock_guard lock(network_->mutex_);
    return unit_;
}

void rewarded_video::raise_locked(std::function<void()> rewarded_video::*slot) {
    // Read at delivery: the game subscribes right after asking for the load.
    network_->raise_locked(weak_from_this(), [this, slot] { return this->*slot; });
}

std::string_view state_name(rewarded_video::state s) {
    switch (s) {
        case rewarded_video::state::none: return "none";
        case rewarded_video::state::loading: return "loading";
        case rewarded_video::state::loaded: return "loaded";
        case rewarded_video::state::shown: return "shown";
        case rewarded_video::state::failed: return "failed";
    }
    return "none";
}

}  // namespace platform
