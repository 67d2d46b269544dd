// Gives a run its advertising network, set up from the deployment settings (fill,
// latency, what a simulated player does to a shown advert), and pumps it at the end of
// every frame. The program's composition root calls it for every run it starts, after
// the deployment settings are installed.
#pragma once

namespace engine {
class runtime;
}

namespace platform {

void install_ads(engine::runtime& rt);

}  // namespace platform
