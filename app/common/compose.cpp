// The composition root: physics, the deployment settings, then advertising (which reads
// them), in that order.
#include "app/common/compose.h"

#include "engine/deployment_config.h"
#include "engine/runtime.h"
#include "platform/ad_network.h"
#include "platform/install_ads.h"
#include "platform/install_physics.h"

namespace app {

void compose(engine::runtime& rt, const run_packages& packages) {
    if (packages.physics) platform::install_physics(rt);
    engine::install_deployment_config(rt);
    if (packages.advertising) {
        platform::install_ads(rt);
        apply_adverts(rt, packages.adverts);
    }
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
    if (adverts.fill) net->set_fill(*adverts.fill);
    if (adverts.latency) net->set_latency(*adverts.latency);
}

}  // namespace app
