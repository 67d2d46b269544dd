// Installs the simulated advertising network into a run.
#include "platform/install_ads.h"

#include <memory>
#include <string>

#include "engine/runtime.h"

namespace platform {

// Turns action names into enum values, leaving `out` untouched for an unknown name, and hands a
// new network to the runtime before applying settings and hooking up its pump.
bool parse_ad_action(const std::string& s, ad_action& out) {
    if (s == "none")
        out = ad_action::none;
    else if (s == "close")
        out = ad_action::close;
    else if (s == "earn")
        out = ad_action::earn;
    else if (s == "click")
        out = ad_action::click;
    else
        return false;
    return true;
}

void install_ads(engine::runtime& rt, const ad_settings& settings) {
    auto& net = rt.provide(std::make_unique<ad_network>());
    if (settings.fill) net.set_fill(*settings.fill);
    if (settings.latency) net.set_latency(*settings.latency);
    // The delay counts only together with an action; given alone it is ignored.
    if (settings.auto_action) net.set_auto_action(*settings.auto_action, settings.auto_after);
    // The hook holds a reference, so the network must outlive the last frame end.
    rt.on_frame_end([&net](double dt) { net.pump(dt); });
}

}  // namespace platform
