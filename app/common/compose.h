// The composition root: the one place where a front end (the scenario runner, the
// autopilot, the desktop client, the benchmarks, a web page) builds a run of the game
// with the packages it wants. Nothing is installed behind a front end's back: a run has
// what its front end asked for here and nothing else.
#pragma once

#include <memory>
#include <optional>

namespace engine {
class device;
class diagnostic_log;
class runtime;
struct runtime_config;
}  // namespace engine

namespace app {

// What a front end changes of the advertising network the deployment settings describe:
// a scenario's `ads fill` and `ads latency`.
struct advert_settings {
    std::optional<bool> fill;
    std::optional<double> latency;
};

struct run_packages {
    bool physics = true;      // the Bullet world
    bool advertising = true;  // the simulated advertising network
    advert_settings adverts;  // over the deployment's own settings
};

// Installs the packages into a run that has not booted yet. The game's components come
// with the program (they register their types as it starts); what a run needs of them
// beyond that, its deployment settings, is installed here as well.
void compose(engine::runtime& rt, const run_packages& packages = {});

// A new run with the packages installed, ready for boot().
std::unique_ptr<engine::runtime> make_run(const engine::runtime_config& cfg, engine::device& dev,
                                          engine::diagnostic_log& log, const run_packages& packages = {});

// Applies the front end's changes to the network of a running run, if it has one.
void apply_adverts(engine::runtime& rt, const advert_settings& adverts);

}  // namespace app
