// Loading the driving scene "gameplay": reading its files, building and binding its
// objects, tearing the previous copy down and making the new one live (one frame with
// the load at its end). Also the time from nothing to the first physics step of a run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "app/common/compose.h"
#include "engine/device.h"
#include "engine/diagnostic_log.h"
#include "engine/runtime.h"
#include "engine/type_registry.h"
#include "game/front_end.h"

namespace {

struct run {
    std::filesystem::path data;
    engine::diagnostic_log log;
    engine::device dev{log};
    std::unique_ptr<engine::runtime> rt;
    run() {
        char tmpl[] = "/tmp/hr-bench-XXXXXX";
        data = mkdtemp(tmpl);
        log.set_echo(false);
        dev.set_launch_urls(false);
        rt = app::make_run(engine::runtime_config{HR_SOURCE_ASSETS, data, true}, dev, log);
        rt->boot();
    }
    ~run() {
        rt.reset();
        engine::type_registry::instance().reset_statics();
        std::filesystem::remove_all(data);
    }
};

void set_pick_level(int n) { front_end::choose_level({1, n}, 1); }

void load_gameplay(benchmark::State& state) {
    run r;
    set_pick_level(1);
    r.rt->frame(1.0 / 60);
    for (auto _ : state) {
        r.rt->load_scene(front_end::level_scene);
        r.rt->frame(1.0 / 60);
    }
    if (r.rt->active_scene() != "gameplay") state.SkipWithError(r.rt->last_error().c_str());
}
BENCHMARK(load_gameplay)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Process-like start: a fresh run, the start-up scene, then "gameplay", up to its first
// physics step.
void start_to_first_step(benchmark::State& state) {
    for (auto _ : state) {
        run r;
        set_pick_level(1);
        r.rt->load_scene(front_end::level_scene);
        r.rt->frame(1.0 / 60);
        const auto steps = r.rt->steps();
        while (r.rt->steps() == steps) r.rt->frame(1.0 / 60);
    }
}
BENCHMARK(start_to_first_step)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
