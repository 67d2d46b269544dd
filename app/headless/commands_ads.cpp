// The scenario commands of the advertising network: its fill and latency, the player on
// the advert that is on screen, and the states of the banners, the interstitial and the
// rewarded video. The player's actions take effect, with their events, at the end of
// the next frame, as on the network itself. Fill and latency may be set before `start`:
// the start-up scene asks for its adverts in the run's first frame.
#include <functional>
#include <string>
#include <string_view>

#include "app/headless/scenario.h"
#include "platform/ad_network.h"

namespace headless {
namespace {

using ctx_t = scenario_context;
using args_t = std::vector<std::string>;

// A setting holds for every run the file starts from here on, and for the running one.
void remember(ctx_t& ctx, const std::function<void(app::advert_settings&)>& change) {
    auto& s = ctx.packages().adverts;
    change(s);
    if (ctx.started()) app::apply_adverts(ctx.rt(), s);
}

platform::ad_network& network(ctx_t& ctx) {
    auto* net = ctx.rt().service<platform::ad_network>();
    if (!net) throw scenario_error("this run has no advertising network");
    return *net;
}

// A player can only act on an advert that is on screen; asking for more is a fault of
// the scenario, not something to pass over.
void act_on_screen(ctx_t& ctx, void (platform::ad_network::*act)()) {
    auto& net = network(ctx);
    if (net.interstitial_state() != platform::interstitial_ad::state::shown &&
        net.video_state() != platform::rewarded_video::state::shown)
        throw scenario_error("no advert is on screen");
    (net.*act)();
}

template <class State>
void expect_state(const std::string& what, std::string_view want, State got,
                  std::initializer_list<std::string_view> allowed) {
    bool known = false;
    for (auto a : allowed) known = known || a == want;
    if (!known) {
        std::string list;
        for (auto a : allowed) list += (list.empty() ? "" : "|") + std::string(a);
        throw scenario_error("expected " + list + ", got '" + std::string(want) + "'");
    }
    const auto name = platform::state_name(got);
    if (name != want) ctx_t::fail_expect(what + " " + std::string(want), std::string(name));
}

std::vector<command_spec> ads_commands() {
    std::vector<command_spec> v;
    auto add = [&](std::string name, std::string usage, std::size_t lo, std::size_t hi, command_fn fn,
                   bool needs_run = true) {
        v.push_back({std::move(name), std::move(usage), lo, hi, needs_run, std::move(fn)});
    };
    add(
        "ads fill", "on|off", 1, 1,
        [](ctx_t& ctx, const args_t& a) {
            const bool on = ctx_t::parse_bool(a[0]);
            remember(ctx, [on](app::advert_settings& s) { s.fill = on; });
        },
        false);
    add(
        "ads latency", "SECONDS", 1, 1,
        [](ctx_t& ctx, const args_t& a) {
            const double sec = ctx_t::parse_number(a[0]);
            if (sec < 0) throw scenario_error("a latency cannot be negative");
            remember(ctx, [sec](app::advert_settings& s) { s.latency = sec; });
        },
        false);
    add("ads earn", "", 0, 0,
        [](ctx_t& ctx, const args_t&) { act_on_screen(ctx, &platform::ad_network::player_earn); });
    add("ads close", "", 0, 0,
        [](ctx_t& ctx, const args_t&) { act_on_screen(ctx, &platform::ad_network::player_close); });
    add("ads click", "", 0, 0,
        [](ctx_t& ctx, const args_t&) { act_on_screen(ctx, &platform::ad_network::player_click); });

    add("expect banner", "left|right none|loading|shown|hidden|failed", 2, 2, [](ctx_t& ctx, const args_t& a) {
        const auto side = unquote(a[0]);
        platform::banner_corner corner;
        if (side == "left")
            corner = platform::banner_corner::top_left;
        else if (side == "right")
            corner = platform::banner_corner::top_right;
        else
            throw scenario_error("expected left or right, got '" + side + "'");
        expect_state("banner " + side, unquote(a[1]), network(ctx).banner_state(corner),
                     {"none", "loading", "shown", "hidden", "failed"});
    });
    add("expect interstitial", "none|loading|loaded|shown|failed", 1, 1, [](ctx_t& ctx, const args_t& a) {
        expect_state("interstitial", unquote(a[0]), network(ctx).interstitial_state(),
                     {"none", "loading", "loaded", "shown", "failed"});
    });
    add("expect video", "none|loading|loaded|shown|failed", 1, 1, [](ctx_t& ctx, const args_t& a) {
        expect_state("video", unquote(a[0]), network(ctx).video_state(),
                     {"none", "loading", "loaded", "shown", "failed"});
    });
    // How many adverts the game has asked for and shown in this run.
    add("expect ads", "banners_created|banners_shown|interstitials_created|interstitials_shown|videos_shown N", 2, 2,
        [](ctx_t& ctx, const args_t& a) {
            const auto c = network(ctx).counters();
            const auto name = unquote(a[0]);
            int got = 0;
            if (name == "banners_created")
                got = c.banners_created;
            else if (name == "banners_shown")
                got = c.banners_shown;
            else if (name == "interstitials_created")
                got = c.interstitials_created;
            else if (name == "interstitials_shown")
                got = c.interstitials_shown;
            else if (name == "videos_shown")
                got = c.videos_shown;
            else
                throw scenario_error("no advert counter '" + name + "'");
            const auto want = static_cast<int>(ctx_t::parse_number(a[1]));
            if (want != got) ctx_t::fail_expect(name + " " + std::to_string(want), std::to_string(got));
        });
    return v;
}

const command_registrar registrar(ads_commands());

}  // namespace
}  // namespace headless
