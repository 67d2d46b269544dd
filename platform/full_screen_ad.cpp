// The shared state machine of the full-screen adverts. Showing takes the advert at once;
// its opening and the player's act reach the handlers at the following pumps.
#include "platform/full_screen_ad.h"

#include <mutex>

#include "platform/ad_network.h"

namespace platform {

// Each step runs with the network's mutex held, and the network's schedule supplies the later
// ones: a load request queues finish_load_locked, and show queues the opening event and, if one is
// set, the auto action. Queued tasks hold a weak pointer, so they do not keep an advert alive and
// skip one that is gone. The derived kinds join in through shown_locked and closed_locked, and the
// latter picks the phase a close leaves.
bool full_screen_ad::load_locked() {
    if (phase_ != phase::none && phase_ != phase::failed) return false;
    phase_ = phase::loading;
    // Sampled at the request, so changing the fill while this advert is loading does not alter how
    // it ends.
    const bool filled = network_->fill_;
    network_->schedule_locked(network_->latency_, [self = weak_from_this(), filled] {
        if (auto ad = self.lock()) ad->finish_load_locked(filled);
    });
    return true;
}

void full_screen_ad::finish_load_locked(bool filled) {
    phase_ = filled ? phase::loaded : phase::failed;
    raise_locked(filled ? &full_screen_ad::on_loaded : &full_screen_ad::on_failed_to_load);
}

bool full_screen_ad::is_loaded() const {
    if (!network_) return false;
    std::lock_guard lock(network_->mutex_);
    return phase_ == phase::loaded;
}

void full_screen_ad::show() {
    if (!network_) return;
    std::lock_guard lock(network_->mutex_);
    if (phase_ != phase::loaded || network_->screen_taken_locked()) return;
    phase_ = phase::shown;
    // An auto action queued for an earlier showing finds a different count here and does nothing,
    // even if the same object is on screen again.
    const auto showing = ++shows_;
    shown_locked();
    network_->schedule_locked(0.0, [self = weak_from_this()] {
        if (auto ad = self.lock()) ad->raise_locked(&full_screen_ad::on_opening);
    });
    if (network_->auto_action_ != ad_action::none) {
        network_->schedule_locked(network_->auto_after_,
                                  [self = weak_from_this(), action = network_->auto_action_, showing] {
                                      auto ad = self.lock();
                                      if (ad && ad->shows_ == showing) ad->act_locked(action);
                                  });
    }
}

void full_screen_ad::act_locked(ad_action action) {
    if (phase_ != phase::shown) return;
    switch (action) {
        case ad_action::earn:
            closed_locked(true);
            break;
        case ad_action::close:
            closed_locked(false);
            break;
        case ad_action::click:
            // A click leaves the phase at shown, so a close or an earned close can still follow.
            raise_locked(&full_screen_ad::on_leaving_application);
            break;
        case ad_action::none:
            break;
    }
}

void full_screen_ad::raise_locked(std::function<void()> full_screen_ad::*slot) {
    raise_locked([this, slot] { return this->*slot; });
}

void full_screen_ad::raise_locked(std::function<std::function<void()>()> read_slot) {
    network_->raise_locked(weak_from_this(), std::move(read_slot));
}

}  // namespace platform
