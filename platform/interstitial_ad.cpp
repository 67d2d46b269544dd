// Interstitials: loaded once, shown once. Showing takes the advert at once; its opening and
// the player's closing reach the handlers at the following pumps.
#include "platform/interstitial_ad.h"

#include <mutex>
#include <utility>

#include "platform/ad_network.h"

namespace platform {

interstitial_ad::interstitial_ad(ad_network* network, std::string unit) : network_(network), unit_(std::move(unit)) {}

void interstitial_ad::load(const ad_request&) {
    if (!network_) return;
    std::lock_guard lock(network_->mutex_);
    if (state_ != state::none && state_ != state::failed) return;
    state_ = state::loading;
    const bool filled = network_->fill_;
    network_->schedule_locked(network_->latency_, [self = weak_from_this(), filled] {
        if (auto ad = self.lock()) ad->finish_load_locked(filled);
    });
}

void interstitial_ad::finish_load_locked(bool filled) {
    state_ = filled ? state::loaded : state::failed;
    raise_locked(filled ? &interstitial_ad::on_loaded : &interstitial_ad::on_failed_to_load);
}

bool interstitial_ad::is_loaded() const {
    if (!network_) return false;
    std::lock_guard lock(network_->mutex_);
    return state_ == state::loaded;
}

void interstitial_ad::show() {
    if (!network_) return;
    std::lock_guard lock(network_->mutex_);
    if (state_ != state::loaded || network_->screen_taken_locked()) return;
    state_ = state::shown;
    ++network_->counters_.interstitials_shown;
    network_->interstitial_on_screen_ = weak_from_this();
    network_->schedule_locked(0.0, [self = weak_from_this()] {
        if (auto ad = self.lock()) ad->raise_locked(&interstitial_ad::on_opening);
    });
    if (network_->auto_action_ != ad_action::none) {
        network_->schedule_locked(network_->auto_after_, [self = weak_from_this(), action = network_->auto_action_] {
            if (auto ad = self.lock()) ad->act_locked(action);
        });
    }
}

void interstitial_ad::act_locked(ad_action action) {
    if (state_ != state::shown) return;
    switch (action) {
        case ad_action::close:
        case ad_action::earn:
            state_ = state::closed;
            raise_locked(&interstitial_ad::on_closed);
            break;
        case ad_action::click: raise_locked(&interstitial_ad::on_leaving_application); break;
        case ad_action::none: break;
    }
}

interstitial_ad::state interstitial_ad::status() const {
    if (!network_) return state_;
    std::lock_guard lock(network_->mutex_);
    return state_;
}

void interstitial_ad::raise_locked(std::function<void()> interstitial_ad::*slot) {
    // Read at delivery, so a handler set after load() still hears the event.
    network_->raise_locked(weak_from_this(), [this, slot] { return this->*slot; });
}

std::string_view state_name(interstitial_ad::state s) {
    switch (s) {
        case interstitial_ad::state::none: return "none";
        case interstitial_ad::state::loading: return "loading";
        case interstitial_ad::state::loaded: return "loaded";
        case interstitial_ad::state::shown: return "shown";
        case interstitial_ad::state::closed: return "closed";
        case interstitial_ad::state::failed: return "failed";
    }
    return "none";
}

}  // namespace platform
