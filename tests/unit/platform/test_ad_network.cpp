// The simulated advertising network: loads by fill and latency, what showing consumes, the
// player's actions and their event order, banners that stay hidden, and delivery of the
// events on the network's own thread, including handlers that call back into it.
//
// Index of this file:
// [SECTION] The recorder and the fixture
// [SECTION] Loads, showing and the player's actions
// [SECTION] Banners, and adverts the game lets go of
// [SECTION] Timing: latency, the order of due events, late handlers
// [SECTION] The network's thread, and handlers that call back into it
// [SECTION] Automatic actions, and a handler's exception
// [SECTION] The network's lifetime
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/ad_network.h"

namespace {

using platform::ad_action;
using platform::ad_network;
using platform::banner_corner;
using platform::banner_view;
using platform::interstitial_ad;
using platform::rewarded_video;
using strings = std::vector<std::string>;

// [SECTION] The recorder and the fixture

// Writes down every event it hears, and the thread it heard it on.
class recorder {
public:
    // Builds a handler that keeps its own copy of `what` but only a pointer to this recorder, so
    // the recorder must outlive every pump that can still raise it. Nothing locks the two lists:
    // the handler fills them on the network's thread and the tests read them right after pump(),
    // which works only because pump() returns after its handlers have run.
    std::function<void()> hear(std::string what) {
        return [this, what] {
            heard_.push_back(what);
            threads_.push_back(std::this_thread::get_id());
        };
    }
    // Assigning replaces whatever handler was there. The `who` prefix lets several adverts share
    // one recorder, so a single list shows their events in the order they came in.
    void listen(banner_view& b, const std::string& who = "banner") {
        b.on_loaded = hear(who + ".loaded");
        b.on_failed_to_load = hear(who + ".failed");
    }
    void listen(interstitial_ad& i, const std::string& who = "interstitial") {
        i.on_loaded = hear(who + ".loaded");
        i.on_failed_to_load = hear(who + ".failed");
        i.on_opening = hear(who + ".opening");
        i.on_closed = hear(who + ".closed");
        i.on_leaving_application = hear(who + ".leaving");
    }
    void listen(rewarded_video& v, const std::string& who = "video") {
        v.on_loaded = hear(who + ".loaded");
        v.on_failed_to_load = hear(who + ".failed");
        v.on_opening = hear(who + ".opening");
        v.on_closed = hear(who + ".closed");
        v.on_reward_earned = hear(who + ".reward");
        v.on_leaving_application = hear(who + ".leaving");
    }
    // Hands over the events and leaves the list empty, so each expectation sees only what came
    // since the last take(). The thread ids are not cleared with it; the test of the delivering
    // thread counts on that.
    strings take() { return std::exchange(heard_, {}); }
    const std::vector<std::thread::id>& threads() const { return threads_; }

private:
    strings heard_;
    std::vector<std::thread::id> threads_;
};

// An interstitial and the rewarded video loaded on `n`; `heard` hears both from then on.
std::shared_ptr<interstitial_ad> load_both(ad_network& n, recorder& heard) {
    auto i = n.create_interstitial("i");
    heard.listen(*i);
    heard.listen(n.rewarded());
    i->load(n.build_request());
    n.rewarded().load(n.build_request(), "v");
    // Half a second covers the default latency, so both loads come in here. The take() below drops
    // their two loaded events and the caller starts with an empty list.
    n.pump(0.5);
    heard.take();
    return i;
}

// Googletest builds a new fixture for each test, so fill, latency, automatic actions and counters
// set by one test never reach the next.
class ad_network_adverts : public ::testing::Test {
protected:
    ad_network net;
    recorder rec;

    std::shared_ptr<banner_view> banner(banner_corner corner = banner_corner::top_left) {
        return net.create_banner("banner-unit", 320, 50, corner);
    }
    // The caller has to keep the returned pointer: an advert nobody holds is silenced and can't be
    // shown. The take() drops everything heard so far, not just this load, so helpers called one
    // after the other leave the list empty.
    std::shared_ptr<interstitial_ad> loaded_interstitial() {
        auto i = net.create_interstitial("interstitial-unit");
        rec.listen(*i);
        i->load(net.build_request());
        net.pump(0.5);
        rec.take();
        return i;
    }
    // The network has a single rewarded video, reached by reference, so there is nothing to return
    // or keep alive here.
    void load_video() {
        rec.listen(net.rewarded());
        net.rewarded().load(net.build_request(), "video-unit");
        net.pump(0.5);
        rec.take();
    }
};

// Reads the top left corner only; tests that use the other corner ask banner_state() themselves.
std::string left_name(const ad_network& n) { return std::string(state_name(n.banner_state(banner_corner::top_left))); }
std::string interstitial_name(const ad_network& n) { return std::string(state_name(n.interstitial_state())); }
std::string video_name(const ad_network& n) { return std::string(state_name(n.video_state())); }

// [SECTION] Loads, showing and the player's actions

TEST_F(ad_network_adverts, nothing_reads_as_created_before_the_game_asks) {
    EXPECT_EQ(left_name(net), "none");
    EXPECT_EQ(state_name(net.banner_state(banner_corner::top_right)), "none");
    EXPECT_EQ(interstitial_name(net), "none");
    EXPECT_EQ(video_name(net), "none");
    // No other test here calls initialize(), and their loads still come in, so loading does not
    // depend on it.
    net.initialize("app-id");
    EXPECT_EQ(net.app_id(), "app-id");
}

TEST_F(ad_network_adverts, every_advert_loads_with_fill_and_fails_without_it_and_only_a_loaded_one_shows) {
    struct row {
        bool fill;
        const char* banner;
        const char* ready;  // interstitial and video
        const char* event;
        bool loaded;
    };
    // One pass per fill setting, each on a network of its own, so the counters start from zero and
    // can be compared with exact totals.
    for (const row& r :
         {row{true, "shown", "loaded", "loaded", true}, row{false, "failed", "failed", "failed", false}}) {
        SCOPED_TRACE(r.fill ? "fill" : "no fill");
        ad_network n;
        recorder heard;
        n.set_fill(r.fill);
        auto b = n.create_banner("b", 320, 50, banner_corner::top_right);
        auto i = n.create_interstitial("i");
        heard.listen(*b);
        heard.listen(*i);
        heard.listen(n.rewarded());
        b->load(n.build_request());
        i->load(n.build_request());
        n.rewarded().load(n.build_request(), "v");
        EXPECT_EQ(state_name(n.banner_state(banner_corner::top_right)), "loading");
        EXPECT_EQ(interstitial_name(n), "loading");
        EXPECT_EQ(video_name(n), "loading");

        n.pump(0.5);
        const std::string e = r.event;
        // All three loads were requested at the same pumped time with the same latency, so they
        // fall due together and their events keep the order of the requests.
        EXPECT_EQ(heard.take(), (strings{"banner." + e, "interstitial." + e, "video." + e}));
        // A banner goes straight to shown once its load comes in, while the interstitial and the
        // video stop at loaded until show(). That is why the row has separate columns for them.
        EXPECT_EQ(state_name(n.banner_state(banner_corner::top_right)), r.banner);
        EXPECT_EQ(left_name(n), "none");
        EXPECT_EQ(interstitial_name(n), r.ready);
        EXPECT_EQ(video_name(n), r.ready);
        EXPECT_EQ(i->is_loaded(), r.loaded);
        EXPECT_EQ(n.rewarded().is_loaded(), r.loaded);
        EXPECT_EQ(n.counters().banners_shown, r.loaded ? 1 : 0);

        // The same calls run for both rows. With fill, the interstitial opens, closes and frees
        // the screen, so the video can open: three events, two showings. Without fill neither
        // show() has any effect, player_close() finds nothing on screen, and both totals stay 0.
        // The pumps of 0.0 deliver waiting events without moving time on.
        i->show();
        n.pump(0.0);
        n.player_close();
        n.pump(0.0);
        n.rewarded().show();
        n.pump(0.0);
        const strings shown{"interstitial.opening", "interstitial.closed", "video.opening"};
        EXPECT_EQ(heard.take(), r.loaded ? shown : strings{});
        EXPECT_EQ(n.counters().interstitials_shown + n.counters().videos_shown, r.loaded ? 2 : 0);
    }
}

TEST_F(ad_network_adverts, the_players_actions_raise_their_events_in_order) {
    struct row {
        bool video;
        ad_action action;
        strings events;  // after the opening
        const char* after;
    };
    // Earning on an interstitial just closes it, as it has no reward to give. A click raises only
    // the leaving event and keeps the advert on screen, so those two rows end in "shown".
    const row rows[] = {
        {false, ad_action::close, {"interstitial.closed"}, "none"},
        {false, ad_action::earn, {"interstitial.closed"}, "none"},
        {false, ad_action::click, {"interstitial.leaving"}, "shown"},
        {true, ad_action::close, {"video.closed"}, "none"},
        {true, ad_action::earn, {"video.reward", "video.closed"}, "none"},
        {true, ad_action::click, {"video.leaving"}, "shown"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(::testing::Message() << (r.video ? "video " : "interstitial ") << static_cast<int>(r.action));
        ad_network n;
        recorder heard;
        auto i = load_both(n, heard);

        if (r.video)
            n.rewarded().show();
        else
            i->show();
        const std::string who = r.video ? "video" : "interstitial";
        EXPECT_EQ(heard.take(), strings{}) << "events wait for the pump";
        // A pump of no length is enough: the opening event was due as soon as show() was called,
        // and only delivery was outstanding.
        n.pump(0.0);
        EXPECT_EQ(heard.take(), strings{who + ".opening"});

        if (r.action == ad_action::close) n.player_close();
        if (r.action == ad_action::earn) n.player_earn();
        if (r.action == ad_action::click) n.player_click();
        EXPECT_EQ(heard.take(), strings{}) << "events wait for the pump";
        n.pump(0.0);
        EXPECT_EQ(heard.take(), r.events);
        EXPECT_EQ(r.video ? video_name(n) : interstitial_name(n), r.after);

        // With nothing left on screen the player's taps reach nobody.
        n.player_close();
        // After a click the advert is still up, so the player_close() above closes it and this
        // pump delivers that event. In the other rows it was gone already and both calls do
        // nothing.
        n.pump(0.0);
        n.player_earn();
        n.pump(0.0);
        // `r.after` is a C string; wrapping the literal in std::string compares the text instead
        // of two pointers.
        const strings after_close = r.after == std::string("shown") ? strings{who + ".closed"} : strings{};
        EXPECT_EQ(heard.take(), after_close);
    }
}

TEST_F(ad_network_adverts, showing_an_interstitial_consumes_it) {
    auto i = loaded_interstitial();
    i->show();
    // The advert is spent the moment show() is called, before any pump. The second show() below
    // therefore finds nothing to show, and only one opening is heard.
    EXPECT_FALSE(i->is_loaded());
    i->show();
    net.pump(0.0);
    EXPECT_EQ(rec.take(), strings{"interstitial.opening"});
    net.player_close();
    net.pump(0.0);
    EXPECT_EQ(rec.take(), strings{"interstitial.closed"});
    EXPECT_EQ(interstitial_name(net), "none");
    // Spent: the next interstitial is a new one.
    i->load(net.build_request());
    // The load() above is made on the spent object. A full second would cover the latency, yet
    // neither call raises an event and the count of showings stays at 1.
    i->show();
    net.pump(1.0);
    EXPECT_EQ(rec.take(), strings{});
    EXPECT_EQ(net.counters().interstitials_shown, 1);
}

TEST_F(ad_network_adverts, showing_the_video_consumes_it_until_the_next_load) {
    load_video();
    auto& video = net.rewarded();
    video.show();
    EXPECT_FALSE(video.is_loaded());
    // The player acts before the opening has been delivered. Both calls queue their events behind
    // it, so the one pump below raises opening, reward and closed in that order.
    net.player_earn();
    net.pump(0.0);
    EXPECT_EQ(rec.take(), (strings{"video.opening", "video.reward", "video.closed"}));
    EXPECT_EQ(video_name(net), "none");
    video.show();
    net.player_earn();
    net.pump(0.0);
    EXPECT_EQ(rec.take(), strings{});

    // Unlike an interstitial, the video object can be loaded again after use. The handlers set by
    // load_video() are still in place, which is why the second round is heard without another
    // listen().
    video.load(net.build_request(), "second-unit");
    net.pump(0.5);
    EXPECT_TRUE(video.is_loaded());
    EXPECT_EQ(video.unit(), "second-unit");
    video.show();
    net.pump(0.0);
    // The loaded event is in this list because nothing took it after the half-second pump above.
    EXPECT_EQ(rec.take(), (strings{"video.loaded", "video.opening"}));
    EXPECT_EQ(net.counters().videos_shown, 2);
}

TEST_F(ad_network_adverts, one_advert_is_on_screen_at_a_time) {
    auto i = loaded_interstitial();
    load_video();
    i->show();
    // With the interstitial on screen this show() is ignored, and it does not spend the video or
    // queue it for later: it stays loaded and opens only when asked again once the screen is free.
    net.rewarded().show();
    EXPECT_TRUE(net.rewarded().is_loaded());
    net.player_close();
    net.pump(0.0);
    EXPECT_EQ(rec.take(), (strings{"interstitial.opening", "interstitial.closed"}));
    net.rewarded().show();
    net.pump(0.0);
    EXPECT_EQ(rec.take(), strings{"video.opening"});
}

// [SECTION] Banners, and adverts the game lets go of

TEST_F(ad_network_adverts, a_hidden_banner_is_never_shown_again) {
    enum class when { before_load, while_loading, once_shown };
    struct row {
        when hide;
        bool fill;
    };
    // The row without fill hides the banner during a load that will fail: the state must still end
    // as hidden and not turn to failed.
    for (const row& r : {row{when::before_load, true}, row{when::while_loading, true}, row{when::while_loading, false},
                         row{when::once_shown, true}}) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(r.hide) << " fill " << r.fill);
        ad_network n;
        n.set_fill(r.fill);
        auto b = n.create_banner("b", 320, 50, banner_corner::top_left);
        if (r.hide == when::before_load) b->hide();
        b->load(n.build_request());
        // The half second of loading is pumped in two halves so that the while_loading rows can
        // hide the banner with its load still pending.
        n.pump(0.25);
        if (r.hide == when::while_loading) b->hide();
        n.pump(0.25);
        if (r.hide == when::once_shown) {
            EXPECT_EQ(left_name(n), "shown");
            b->hide();
        }
        // A new load on a hidden banner must not bring it back, although the second pumped below
        // is ample for the latency.
        b->load(n.build_request());
        n.pump(1.0);
        EXPECT_EQ(left_name(n), "hidden");
        EXPECT_EQ(b->status(), banner_view::state::hidden);
        // Only the banner hidden after it was up counts as shown; in the other rows hide() came
        // before the load could put it on screen.
        EXPECT_EQ(n.counters().banners_shown, r.hide == when::once_shown ? 1 : 0);
    }
}

TEST_F(ad_network_adverts, a_destroyed_banner_is_silent_and_the_newest_view_of_its_corner_counts) {
    auto first = banner();
    rec.listen(*first, "first");
    first->load(net.build_request());
    // Destroyed with its load pending, so the pump below passes the time it was due without an
    // event. The corner then reads hidden, as `first` is still its newest view.
    first->destroy();
    net.pump(1.0);
    EXPECT_EQ(rec.take(), strings{});
    EXPECT_EQ(left_name(net), "hidden");

    auto second = banner();
    auto right = banner(banner_corner::top_right);
    // Creating `second` is enough to reset the corner from hidden to none, and `right` leaves it
    // alone because each corner tracks its own newest view.
    EXPECT_EQ(left_name(net), "none");
    second->load(net.build_request());
    net.pump(0.5);
    EXPECT_EQ(left_name(net), "shown");
    EXPECT_EQ(state_name(net.banner_state(banner_corner::top_right)), "none");
    // Counts every creation, `first` included although it was destroyed: first, second and right
    // make 3.
    EXPECT_EQ(net.counters().banners_created, 3);

    // Also when a handler of the same pump destroys it after its load came in.
    auto destroyer = banner();
    auto victim = banner();
    // `destroyer` asks for its load first, so of the two events due in the same pump its own is
    // raised first. The victim's is already due by then, so whether a banner is still alive has to
    // be checked at delivery and not when the load completes.
    destroyer->on_loaded = [&] { victim->destroy(); };
    rec.listen(*victim, "victim");
    destroyer->load(net.build_request());
    victim->load(net.build_request());
    net.pump(0.5);
    EXPECT_EQ(rec.take(), strings{});
}

TEST_F(ad_network_adverts, an_advert_the_game_lets_go_of_raises_nothing_more) {
    // Its handlers belong to game objects that may be gone with it.
    auto b = banner(banner_corner::top_right);
    auto i = net.create_interstitial("i");
    b->on_loaded = [] { ADD_FAILURE() << "released banner raised"; };
    i->on_loaded = [] { ADD_FAILURE() << "released interstitial raised"; };
    b->load(net.build_request());
    i->load(net.build_request());
    // These are the last references the test holds, and dropping them has to cancel the pending
    // loads. The corner then reads hidden, as after destroy(), while the interstitial reads none.
    b.reset();
    i.reset();
    net.pump(0.5);
    EXPECT_EQ(state_name(net.banner_state(banner_corner::top_right)), "hidden");
    EXPECT_EQ(interstitial_name(net), "none");
}

// [SECTION] Timing: latency, the order of due events, late handlers

TEST_F(ad_network_adverts, a_load_takes_the_latency_in_pumped_time) {
    net.set_latency(1.0);
    auto i = net.create_interstitial("i");
    rec.listen(*i);
    i->load(net.build_request());
    net.pump(0.5);
    // 0.5 and 0.49 make 0.99 of the 1.0 second, so the load is still pending; the next 0.01 brings
    // it in.
    net.pump(0.49);
    EXPECT_EQ(interstitial_name(net), "loading");
    EXPECT_EQ(rec.take(), strings{});
    net.pump(0.01);
    EXPECT_EQ(rec.take(), strings{"interstitial.loaded"});

    // Frame times do not add up exactly; the load must still land on the frame it is due.
    net.set_latency(0.5);
    net.rewarded().load(net.build_request(), "v");
    int frames = 0;
    // Thirty frames of 1/60 make half a second, but the rounded sum can fall a hair short of 0.5.
    // An exact comparison could then take a 31st frame. The limit of 100 ends the loop if the load
    // never comes in.
    while (!net.rewarded().is_loaded() && frames < 100) {
        net.pump(1.0 / 60.0);
        ++frames;
    }
    EXPECT_EQ(frames, 30);

    net.set_latency(0.0);
    auto b = banner();
    b->load(net.build_request());
    // Even without latency, load() does not finish by itself; the result waits for the next pump,
    // here one of no length.
    EXPECT_EQ(left_name(net), "loading");
    net.pump(0.0);
    EXPECT_EQ(left_name(net), "shown");
}

TEST_F(ad_network_adverts, events_of_one_pump_come_in_the_order_they_fell_due) {
    net.set_latency(0.3);
    auto slow = net.create_interstitial("slow");
    rec.listen(*slow, "slow");
    slow->load(net.build_request());
    // The latency is fixed for each load when it is requested. `slow` stays due at 0.3 after this
    // change, while `fast` and `tie` fall due at 0.1 and keep the order of their requests between
    // them.
    net.set_latency(0.1);
    auto fast = banner();
    rec.listen(*fast, "fast");
    fast->load(net.build_request());
    auto tie = banner(banner_corner::top_right);
    rec.listen(*tie, "tie");
    tie->load(net.build_request());
    net.pump(0.5);
    EXPECT_EQ(rec.take(), (strings{"fast.loaded", "tie.loaded", "slow.loaded"}));
}

TEST_F(ad_network_adverts, handlers_subscribed_after_load_still_hear_it) {
    auto& video = net.rewarded();
    video.load(net.build_request(), "v");
    // Works because load() raises nothing itself and the handlers are looked up when the event is
    // delivered, inside pump().
    rec.listen(video);
    net.pump(0.5);
    EXPECT_EQ(rec.take(), strings{"video.loaded"});
}

// [SECTION] The network's thread, and handlers that call back into it

TEST_F(ad_network_adverts, events_arrive_on_a_thread_other_than_the_callers) {
    auto i = loaded_interstitial();
    load_video();
    i->show();
    net.player_click();
    net.player_close();
    net.pump(0.0);
    net.rewarded().show();
    net.player_earn();
    net.pump(0.0);
    // The helpers' take() calls left the thread ids in place, so their two loads are counted too:
    // 2 + 3 + 3 = 8. Asserting the size first keeps the loop below from passing on an empty list.
    ASSERT_EQ(rec.threads().size(), 8u);  // two loads, then opening, leaving, closed; opening, reward, closed
    for (auto id : rec.threads()) EXPECT_NE(id, std::this_thread::get_id());
}

TEST_F(ad_network_adverts, a_closed_handler_may_request_the_next_interstitial) {
    std::shared_ptr<interstitial_ad> current;
    int loads = 0;
    // A named std::function, so that the closed handler can call it again by reference. From the
    // second time on it runs on the network's thread while pump() is still waiting, so creating
    // and loading must work from inside a handler; a lock held across the handler would deadlock
    // here.
    std::function<void()> request = [&] {
        // Replaces the test's reference to the advert whose on_closed is still running, so the
        // network must keep that handler alive until it returns.
        current = net.create_interstitial("i");
        current->on_loaded = [&] { ++loads; };
        current->on_closed = [&] { request(); };
        current->load(net.build_request());
    };
    request();
    net.pump(0.5);
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(current->is_loaded());
        current->show();
        net.player_close();
        net.pump(0.0);
        EXPECT_EQ(interstitial_name(net), "loading") << "a show now finds the next one still loading";
        // Ignored, since the next interstitial is still loading. It is not remembered either: the
        // next round finds the advert loaded and not already on screen.
        current->show();
        net.pump(0.5);
    }
    // One load from the first request and one from each of the three closings make 4, of which the
    // last is never shown.
    EXPECT_EQ(loads, 4);
    EXPECT_EQ(net.counters().interstitials_created, 4);
    EXPECT_EQ(net.counters().interstitials_shown, 3);
}

// [SECTION] Automatic actions, and a handler's exception

TEST_F(ad_network_adverts, an_auto_action_acts_on_a_shown_advert_after_its_time) {
    struct row {
        bool video;
        ad_action action;
        double seconds;
        strings events;
    };
    const row rows[] = {
        {true, ad_action::earn, 2.0, {"video.opening", "video.reward", "video.closed"}},
        {true, ad_action::close, 2.0, {"video.opening", "video.closed"}},
        {false, ad_action::close, 2.0, {"interstitial.opening", "interstitial.closed"}},
        {false, ad_action::earn, 0.0, {"interstitial.opening", "interstitial.closed"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(::testing::Message() << (r.video ? "video " : "interstitial ") << static_cast<int>(r.action));
        ad_network n;
        recorder heard;
        auto i = load_both(n, heard);
        // Set before show(), because the time runs from the moment an advert is shown.
        n.set_auto_action(r.action, r.seconds);
        if (r.video)
            n.rewarded().show();
        else
            i->show();
        // Half the time must leave the advert up and the second half must end it: for 2.0 seconds,
        // still shown at 1.0 and gone at 2.0. With 0 seconds this one pump of no length delivers
        // both the opening and the closing.
        n.pump(r.seconds / 2);
        if (r.seconds > 0) {
            EXPECT_EQ(r.video ? video_name(n) : interstitial_name(n), "shown");
            n.pump(r.seconds / 2);
        }
        EXPECT_EQ(heard.take(), r.events);
    }
}

TEST_F(ad_network_adverts, an_auto_action_belongs_to_the_showing_it_was_set_for) {
    load_video();
    net.set_auto_action(ad_action::close, 2.0);
    auto& video = net.rewarded();
    // Shown at time 0, so its automatic close would be due at 2.0. The player closes it at once,
    // and the second showing starts at 1.0 and is due at 3.0. A timer not tied to its own showing
    // would close the second one a second early.
    video.show();
    net.player_close();
    net.pump(0.5);
    video.load(net.build_request(), "v");
    net.pump(0.5);
    video.show();
    net.pump(1.0);  // the first showing's two seconds are up
    EXPECT_EQ(video_name(net), "shown");
    net.pump(1.0);
    EXPECT_EQ(video_name(net), "none");
}

TEST_F(ad_network_adverts, a_handlers_exception_reaches_the_pumping_thread) {
    auto b = banner();
    b->on_loaded = [] { throw std::runtime_error("handler failed"); };
    b->load(net.build_request());
    // The handler throws on the network's thread, where an exception leaving the thread's function
    // would end the program through std::terminate. It has to be carried over and thrown again
    // from pump().
    EXPECT_THROW(net.pump(0.5), std::runtime_error);
    // A later load still comes in, so the network's thread has outlived the exception.
    auto i = loaded_interstitial();
    EXPECT_TRUE(i->is_loaded());
}

// [SECTION] The network's lifetime

TEST(ad_network_lifetime, the_network_may_go_with_work_pending_and_adverts_still_held) {
    std::shared_ptr<banner_view> kept_banner;
    std::shared_ptr<interstitial_ad> kept_interstitial;
    {
        ad_network n;
        kept_interstitial = n.create_interstitial("i");
        kept_interstitial->load(n.build_request());
        n.pump(0.5);
        // Not pumped afterwards, so the opening event is still waiting when the network goes,
        // along with the loads requested below.
        kept_interstitial->show();
        kept_banner = n.create_banner("b", 320, 50, banner_corner::top_left);
        kept_banner->on_loaded = [] { ADD_FAILURE() << "raised after the network went"; };
        kept_banner->load(n.build_request());
        n.rewarded().load(n.build_request(), "v");
        // The returned pointer is a temporary and dies at the end of this statement, which leaves
        // a load pending for an advert already released.
        n.create_banner("dropped", 320, 50, banner_corner::top_right)->load(n.build_request());
    }
    // The adverts outlive their network, so each call here must return without reaching for it.
    // The request is an empty one because no network is left to build it.
    kept_banner->load({});
    kept_banner->hide();
    kept_banner->destroy();
    kept_interstitial->show();
    EXPECT_FALSE(kept_interstitial->is_loaded());
}

}  // namespace
