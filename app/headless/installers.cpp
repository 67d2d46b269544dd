// The composition root of a run: the platform packages every run of the game gets, in
// the order they are installed. The scenario runner, the autopilot and the desktop
// client all start runs through these.
#include "app/headless/scenario.h"
#include "engine/deployment_config.h"
#include "platform/install_ads.h"
#include "platform/install_physics.h"

namespace headless {
namespace {

struct installers_registrar {
    installers_registrar() {
        // Packages add their installer here, one line each.
        add_run_installer(platform::install_physics);
        add_run_installer(engine::install_deployment_config);
        add_run_installer(platform::install_ads);
    }
};
const installers_registrar registrar;

}  // namespace
}  // namespace headless
