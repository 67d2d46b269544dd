// Gives a run its advertising network and pumps it at the end of every frame. The
// settings (fill, latency, what a simulated player does to a shown advert) come from the
// front end's composition root, which reads them from the deployment settings; a
// setting left out keeps the network's own.
#pragma once

#include <optional>

#include "platform/ad_network.h"

namespace engine {
class runtime;
}

namespace platform {

struct ad_settings {
    std::optional<bool> fill;
    std::optional<double> latency;  // seconds an advert takes to load
    std::optional<ad_action> auto_action;
    double auto_after = 5.0;  // seconds a shown advert waits for the auto action
};

// "none", "close", "earn" or "click"; false for anything else.
bool parse_ad_action(const std::string& s, ad_action& out);

void install_ads(engine::runtime& rt, const ad_settings& settings = {});

}  // namespace platform
