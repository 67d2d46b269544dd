// Banner views: a load shows the view at its corner unless it was hidden meanwhile, and a
// hidden or destroyed view never shows again.
#include "platform/banner_view.h"

#include <mutex>
#include <utility>

#include "platform/ad_network.h"

namespace platform {

banner_view::banner_view(ad_network* network, std::string unit, int width, int height, banner_corner corner)
    : network_(network), unit_(std::move(unit)), width_(width), height_(height), corner_(corner) {}

void banner_view::load(const ad_request&) {
    if (!network_) return;
    std::lock_guard lock(network_->mutex_);
    if (state_ == state::destroyed || load_in_flight_) return;
    load_in_flight_ = true;
    if (state_ != state::hidden) state_ = state::loading;
    const bool filled = network_->fill_;
    network_->schedule_locked(network_->latency_, [self = weak_from_this(), filled] {
        if (auto view = self.lock()) view->finish_load_locked(filled);
    });
}

void banner_view::finish_load_locked(bool filled) {
    load_in_flight_ = false;
    if (state_ == state::destroyed) return;
    if (state_ != state::hidden) {
        state_ = filled ? state::shown : state::failed;
        if (filled) ++network_->counters_.banners_shown;
    }
    raise_locked(filled ? &banner_view::on_loaded : &banner_view::on_failed_to_load);
}

void banner_view::hide() {
    if (!network_) return;
    std::lock_guard lock(network_->mutex_);
    if (state_ != state::destroyed) state_ = state::hidden;
}

void banner_view::destroy() {
    if (!network_) return;
    std::lock_guard lock(network_->mutex_);
    state_ = state::destroyed;
}

banner_view::state banner_view::status() const {
    if (!network_) return state_;
    std::lock_guard lock(network_->mutex_);
    return state_;
}

void banner_view::raise_locked(std::function<void()> banner_view::*slot) {
    // Read at delivery, so a handler set after load() still hears the event, and a view
    // destroyed in the meantime stays silent.
    network_->raise_locked(weak_from_this(), [this, slot]() -> std::function<void()> {
        if (state_ == state::destroyed) return {};
        return this->*slot;
    });
}

std::string_view state_name(banner_view::state s) {
    switch (s) {
        case banner_view::state::none:
            return "none";
        case banner_view::state::loading:
            return "loading";
        case banner_view::state::shown:
            return "shown";
        case banner_view::state::hidden:
            return "hidden";
        case banner_view::state::failed:
            return "failed";
        case banner_view::state::destroyed:
            return "destroyed";
    }
    return "none";
}

}  // namespace platform
