// Interstitials: loaded once, shown once; a close (earned or not) leaves it closed.
#include "platform/interstitial_ad.h"

#include <mutex>
#include <utility>

#include "platform/ad_network.h"

namespace platform {

// Supplies the interstitial's side of the shared state machine: the load request, what a showing
// records, and a closed phase that load_locked refuses, so one object is shown at most once.
// Public calls take the network's mutex, while the _locked ones rely on the caller holding it.
interstitial_ad::interstitial_ad(ad_network* network, std::string unit)
    : full_screen_ad(network), unit_(std::move(unit)) {}

void interstitial_ad::load(const ad_request&) {
    if (!network_) return;
    std::lock_guard lock(network_->mutex_);
    load_locked();
}

void interstitial_ad::shown_locked() {
    ++network_->counters_.interstitials_shown;
    // The base's shared_from_this yields a full_screen_ad pointer, hence the cast; it needs a
    // shared_ptr to own this advert already.
    network_->interstitial_on_screen_ = std::static_pointer_cast<interstitial_ad>(shared_from_this());
}

void interstitial_ad::closed_locked(bool) {
    phase_ = phase::closed;
    raise_locked(&interstitial_ad::on_closed);
}

// Maps the protected phase to the public state one to one, so a phase added to the base needs a
// case here too.
interstitial_ad::state interstitial_ad::status_locked() const {
    switch (phase_) {
        case phase::none:
            return state::none;
        case phase::loading:
            return state::loading;
        case phase::loaded:
            return state::loaded;
        case phase::shown:
            return state::shown;
        case phase::closed:
            return state::closed;
        case phase::failed:
            return state::failed;
    }
    return state::none;
}

interstitial_ad::state interstitial_ad::status() const {
    // Without a network there is no mutex to take, so the last phase is read directly.
    if (!network_) return status_locked();
    std::lock_guard lock(network_->mutex_);
    return status_locked();
}

std::string_view state_name(interstitial_ad::state s) {
    switch (s) {
        case interstitial_ad::state::none:
            return "none";
        case interstitial_ad::state::loading:
            return "loading";
        case interstitial_ad::state::loaded:
            return "loaded";
        case interstitial_ad::state::shown:
            return "shown";
        case interstitial_ad::state::closed:
            return "closed";
        case interstitial_ad::state::failed:
            return "failed";
    }
    return "none";
}

}  // namespace platform
