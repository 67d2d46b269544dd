// The advertising network's clock, its queue of due events and the worker thread that
// delivers them. The adverts keep their own states; they change them under this network's
// mutex and leave what is to happen later as timers here.
#include "platform/ad_network.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <utility>

namespace platform {
namespace {

// Pumped frame times add up to a latency with rounding error; a load must not slip a frame.
constexpr double due_slack = 1e-9;

template <class T>
void forget_gone(std::vector<std::weak_ptr<T>>& list) {
    std::erase_if(list, [](const std::weak_ptr<T>& w) { return w.expired(); });
}

}  // namespace

ad_network::ad_network() : rewarded_(new rewarded_video(this)) {}

ad_network::~ad_network() {
    std::lock_guard lock(mutex_);
    for (auto& w : banners_)
        if (auto b = w.lock()) b->network_ = nullptr;
    for (auto& w : interstitials_)
        if (auto i = w.lock()) i->network_ = nullptr;
    rewarded_->network_ = nullptr;
}

void ad_network::initialize(std::string app_id) {
    std::lock_guard lock(mutex_);
    app_id_ = std::move(app_id);
}

std::shared_ptr<banner_view> ad_network::create_banner(std::string unit, int width, int height, banner_corner corner) {
    std::shared_ptr<banner_view> view(new banner_view(this, std::move(unit), width, height, corner));
    std::lock_guard lock(mutex_);
    forget_gone(banners_);
    banners_.push_back(view);
    newest_banner_[static_cast<int>(corner)] = view;
    banner_ever_created_[static_cast<int>(corner)] = true;
    ++counters_.banners_created;
    return view;
}

std::shared_ptr<interstitial_ad> ad_network::create_interstitial(std::string unit) {
    std::shared_ptr<interstitial_ad> ad(new interstitial_ad(this, std::move(unit)));
    std::lock_guard lock(mutex_);
    forget_gone(interstitials_);
    interstitials_.push_back(ad);
    newest_interstitial_ = ad;
    ++counters_.interstitials_created;
    return ad;
}

void ad_network::set_fill(bool fill) {
    std::lock_guard lock(mutex_);
    fill_ = fill;
}

void ad_network::set_latency(double seconds) {
    std::lock_guard lock(mutex_);
    latency_ = std::max(seconds, 0.0);
}

void ad_network::set_auto_action(ad_action action, double seconds) {
    std::lock_guard lock(mutex_);
    auto_action_ = action;
    auto_after_ = std::max(seconds, 0.0);
}

void ad_network::player_act(ad_action action) {
    std::lock_guard lock(mutex_);
    schedule_locked(0.0, [this, action] { act_on_screen_locked(action); });
}

void ad_network::schedule_locked(double delay, std::function<void()> fire) {
    timers_.push_back({now_ + delay, next_order_++, std::move(fire)});
}

void ad_network::raise_locked(std::weak_ptr<const void> target, std::function<std::function<void()>()> handler) {
    raised_.push_back({std::move(target), std::move(handler)});
}

bool ad_network::screen_taken_locked() const {
    if (rewarded_->phase_ == full_screen_ad::phase::shown) return true;
    const auto on_screen = interstitial_on_screen_.lock();
    return on_screen && on_screen->phase_ == full_screen_ad::phase::shown;
}

void ad_network::act_on_screen_locked(ad_action action) {
    if (rewarded_->phase_ == full_screen_ad::phase::shown) {
        rewarded_->act_locked(action);
    } else if (auto on_screen = interstitial_on_screen_.lock()) {
        on_screen->act_locked(action);
    }
}

void ad_network::pump(double real_dt) {
    std::vector<raised_event> batch;
    {
        std::lock_guard lock(mutex_);
        now_ += std::max(real_dt, 0.0);
        // Timers set while these fire wait for the next pump, so a handler's load never
        // completes inside the pump that ran the handler.
        const auto split =
            std::partition(timers_.begin(), timers_.end(), [this](const timer& t) { return t.due > now_ + due_slack; });
        std::vector<timer> due(std::make_move_iterator(split), std::make_move_iterator(timers_.end()));
        timers_.erase(split, timers_.end());
        std::sort(due.begin(), due.end(),
                  [](const timer& a, const timer& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
        for (auto& t : due) t.fire();
        batch.swap(raised_);
    }
    if (!batch.empty()) dispatch(batch);
}

void ad_network::dispatch(std::vector<raised_event>& batch) {
    std::exception_ptr failure;
    auto run = [&] {
        for (auto& event : batch) {
            // Held past the call: a handler may drop the game's last reference to its own advert.
            std::shared_ptr<const void> keep;
            std::function<void()> handler;
            {
                std::lock_guard lock(mutex_);
                keep = event.target.lock();
                if (keep) handler = event.handler();
            }
            if (!handler) continue;
            try {
                handler();
            } catch (...) {
                failure = std::current_exception();
                return;
            }
        }
    };
#if HR_NO_THREADS
    // The web build has no threads without cross-origin isolation: the handlers run here,
    // in the same order, as the worker is waited for at once anyway.
    run();
#else
    std::thread worker(run);
    worker.join();
#endif
    if (failure) std::rethrow_exception(failure);
}

banner_view::state ad_network::banner_state(banner_corner corner) const {
    std::lock_guard lock(mutex_);
    const int side = static_cast<int>(corner);
    const auto view = newest_banner_[side].lock();
    if (!view) return banner_ever_created_[side] ? banner_view::state::hidden : banner_view::state::none;
    return view->state_ == banner_view::state::destroyed ? banner_view::state::hidden : view->state_;
}

interstitial_ad::state ad_network::interstitial_state() const {
    std::lock_guard lock(mutex_);
    const auto ad = newest_interstitial_.lock();
    if (!ad || ad->status_locked() == interstitial_ad::state::closed) return interstitial_ad::state::none;
    return ad->status_locked();
}

rewarded_video::state ad_network::video_state() const {
    std::lock_guard lock(mutex_);
    return rewarded_->status_locked();
}

ad_counters ad_network::counters() const {
    std::lock_guard lock(mutex_);
    return counters_;
}

std::string ad_network::app_id() const {
    std::lock_guard lock(mutex_);
    return app_id_;
}

}  // namespace platform
