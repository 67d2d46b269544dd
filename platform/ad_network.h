// The mobile advertising network of a run, simulated: corner banners, interstitials and the
// one rewarded video, whose fill, latency and player taps come from the deployment settings
// or a scenario. Nothing happens behind the game's back: loads complete and events are
// raised only when the frame loop pumps the network. The pump hands the due events to a
// worker thread, as a real network calls back on its own thread, and waits for it, so a
// run is the same every time while the game's handlers still meet a foreign thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/banner_view.h"
#include "platform/interstitial_ad.h"
#include "platform/rewarded_video.h"

namespace platform {

// The game asks with nothing added: no keywords, test devices, targeting or extras.
struct ad_request {};

enum class banner_corner { top_left, top_right };

// What the player does to the advert on screen. Earning on an interstitial closes it.
enum class ad_action { none, close, earn, click };

struct ad_counters {
    int banners_created = 0;
    int banners_shown = 0;
    int interstitials_created = 0;
    int interstitials_shown = 0;
    int videos_shown = 0;
};

class ad_network {
public:
    ad_network();
    // Adverts the game still holds outlive the network as inert objects; pending loads and
    // events are dropped.
    ~ad_network();
    ad_network(const ad_network&) = delete;
    ad_network& operator=(const ad_network&) = delete;

    void initialize(std::string app_id);
    ad_request build_request() const { return {}; }
    std::shared_ptr<banner_view> create_banner(std::string unit, int width, int height, banner_corner corner);
    std::shared_ptr<interstitial_ad> create_interstitial(std::string unit);
    // The same object for the whole run.
    rewarded_video& rewarded() { return *rewarded_; }

    // Decided when load() is called: a load already in flight keeps its answer.
    void set_fill(bool fill);
    // Seconds of pumped time from load() to its loaded or failed event; 0 means the next pump.
    void set_latency(double seconds);
    // Adverts shown from now on are acted on by themselves after `seconds` on screen.
    void set_auto_action(ad_action action, double seconds);

    // The player on the advert currently on screen; nothing if none is. Takes effect, with
    // its events, at the next pump.
    void player_earn() { player_act(ad_action::earn); }
    void player_close() { player_act(ad_action::close); }
    void player_click() { player_act(ad_action::click); }

    // Main thread, at a frame boundary. Handlers run on a worker thread and have all
    // returned when this does; an exception from one is rethrown here.
    void pump(double real_dt);

    // The newest banner of a corner (a destroyed or released one reads hidden), the newest
    // interstitial (a closed or released one reads none) and the rewarded video; none if
    // never created.
    banner_view::state banner_state(banner_corner corner) const;
    interstitial_ad::state interstitial_state() const;
    rewarded_video::state video_state() const;
    ad_counters counters() const;
    std::string app_id() const;

private:
    friend class banner_view;
    friend class full_screen_ad;
    friend class interstitial_ad;
    friend class rewarded_video;

    struct timer {
        double due;
        std::uint64_t order;
        std::function<void()> fire;  // with mutex_ held
    };
    struct raised_event {
        std::weak_ptr<const void> target;                // dropped if the advert is gone by then
        std::function<std::function<void()>()> handler;  // reads the slot, with mutex_ held
    };

    // For the adverts, with mutex_ held.
    void schedule_locked(double delay, std::function<void()> fire);
    void raise_locked(std::weak_ptr<const void> target, std::function<std::function<void()>()> handler);
    bool screen_taken_locked() const;
    void act_on_screen_locked(ad_action action);

    void player_act(ad_action action);
    void dispatch(std::vector<raised_event>& batch);

    mutable std::mutex mutex_;
    double now_ = 0.0;
    std::uint64_t next_order_ = 0;
    std::vector<timer> timers_;
    std::vector<raised_event> raised_;

    bool fill_ = true;
    double latency_ = 0.5;
    ad_action auto_action_ = ad_action::none;
    double auto_after_ = 0.0;

    std::string app_id_;
    ad_counters counters_;
    // Only the game owns its adverts: one it lets go of is gone, events and all, so no
    // handler of a destroyed game object is called. Every advert is listed so the network
    // can cut it loose when the network goes first.
    std::weak_ptr<banner_view> newest_banner_[2];
    bool banner_ever_created_[2] = {false, false};
    std::weak_ptr<interstitial_ad> newest_interstitial_;
    std::vector<std::weak_ptr<banner_view>> banners_;
    std::vector<std::weak_ptr<interstitial_ad>> interstitials_;
    std::weak_ptr<interstitial_ad> interstitial_on_screen_;
    std::shared_ptr<rewarded_video> rewarded_;
};

}  // namespace platform
