// Installs the simulated advertising network into a run.
#include "platform/install_ads.h"

#include <memory>
#include <string>

#include "engine/deployment_config.h"
#include "engine/diagnostic_log.h"
#include "engine/runtime.h"
#include "platform/ad_network.h"

namespace platform {

namespace {

bool parse_action(const std::string& s, ad_action& out) {
    if (s == "none") out = ad_action::none;
    else if (s == "close") out = ad_action::close;
    else if (s == "earn") out = ad_action::earn;
    else if (s == "click") out = ad_action::click;
    else return false;
    return true;
}

}  // namespace

void install_ads(engine::runtime& rt) {
    auto& net = rt.provide(std::make_unique<ad_network>());
    if (const auto* cfg = rt.service<engine::deployment_config>()) {
        net.set_fill(cfg->flag("ad_fill", true));
        net.set_latency(cfg->number("ad_latency", 0.5));
        const std::string action = cfg->text("ad_auto_action");
        ad_action a = ad_action::none;
        if (!action.empty() && !parse_action(action, a))
            rt.log().write("deployment settings: ad_auto_action '" + action +
                           "' is not none, close, earn or click; none is used");
        net.set_auto_action(a, cfg->number("ad_auto_after", 5.0));
    }
    rt.on_frame_end([&net](double dt) { net.pump(dt); });
}

}  // namespace platform
