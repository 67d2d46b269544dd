// The composition root: physics, the game's deployment settings, then advertising, each
// from the one reading of the deployment settings files.
#include "app/common/compose.h"

#include <string>

#include "app/common/deployment_config.h"
#include "engine/diagnostic_log.h"
#include "engine/runtime.h"
#include "game/front_end.h"
#include "platform/ad_network.h"
#include "platform/install_ads.h"
#include "platform/install_physics.h"

namespace app {

namespace {

// Assembles a run from the packages its caller wants. make_run constructs the runtime and hands it
// to compose, which splits one settings reading in two: game_settings feeds the front end,
// ad_settings the advertising network. The caller's advert overrides are merged in before that
// network is installed, while apply_adverts pushes the same two overrides into a network that
// already exists.
deployment_settings game_settings(const deployment_config& cfg) {
    deployment_settings s;
    s.store_page_url = cfg.url("store_page_url");
    s.privacy_policy_url = cfg.url("privacy_policy_url");
    auto take = [&cfg](const char* key, std::optional<std::string>& field) {
        // An absent key leaves the optional unset, so an identifier set to an empty text can be
        // told from one that was not given.
        if (cfg.has(key)) field = cfg.text(key);
    };
    take("GameID", s.GameID);
    take("leftbannerAdId", s.leftbannerAdId);
    take("rightbannerAdId", s.rightbannerAdId);
    take("InterstitialAdID", s.InterstitialAdID);
    take("rewarded_Ad_ID", s.rewarded_Ad_ID);
    return s;
}

platform::ad_settings ad_settings(const deployment_config& cfg, const advert_settings& front_end,
                                  engine::diagnostic_log& log) {
    platform::ad_settings s;
    // The front end's value wins, then the deployment's, then the literal: with neither set, fill
    // is true and latency 0.5.
    s.fill = front_end.fill ? *front_end.fill : cfg.flag("ad_fill", true);
    s.latency = front_end.latency ? *front_end.latency : cfg.number("ad_latency", 0.5);
    const std::string action = cfg.text("ad_auto_action");
    platform::ad_action a = platform::ad_action::none;
    // An absent key reads as an empty text, which keeps none without a log line.
    if (!action.empty() && !platform::parse_ad_action(action, a))
        log.write("deployment settings: ad_auto_action '" + action +
                  "' is not none, close, earn or click; none is used");
    s.auto_action = a;
    s.auto_after = cfg.number("ad_auto_after", 5.0);
    return s;
}

}  // namespace

void compose(engine::runtime& rt, const run_packages& packages) {
    if (packages.physics) platform::install_physics(rt);
    const deployment_config cfg = read_deployment_config(rt);
    front_end::provide_deployment(rt, game_settings(cfg));
    if (packages.advertising) platform::install_ads(rt, ad_settings(cfg, packages.adverts, rt.log()));
}

std::unique_ptr<engine::runtime> make_run(const engine::runtime_config& cfg, engine::device& dev,
                                          engine::diagnostic_log& log, const run_packages& packages) {
    auto rt = std::make_unique<engine::runtime>(cfg, dev, log);
    compose(*rt, packages);
    return rt;
}

void apply_adverts(engine::runtime& rt, const advert_settings& adverts) {
    auto* net = rt.service<platform::ad_network>();
    if (!net) return;
    // An unset optional leaves the network's present value alone; nothing falls back to the
    // deployment settings here.
    if (adverts.fill) net->set_fill(*adverts.fill);
    if (adverts.latency) net->set_latency(*adverts.latency);
}

}  // namespace app
