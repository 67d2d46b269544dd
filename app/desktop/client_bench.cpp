// The desktop client's frame benchmark (`heavyroute --bench-frames`): a scripted drive
// through pick level 1 (or HEAVYROUTE_BENCH_LEVEL) with the bus, each frame timed, then the medians, the CPU time
// over all threads and the peak memory.
#include <GLES3/gl3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/desktop/bench_drive.h"
#include "app/desktop/client.h"
#include "app/desktop/frame_stats.h"
#include "app/desktop/input_actions.h"
#include "app/desktop/renderer.h"
#include "app/headless/first_step.h"
#include "engine/runtime.h"
#include "game/front_end.h"
#include "platform/vehicle_controller.h"

namespace desktop {
namespace {

// CPU seconds of every thread of the process (the software renderer's too).
double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

long peak_rss_kb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

}  // namespace

int client::bench(int frames) {
    if (std::string why; !headless::load_pick_level_one(*rt_, why)) {
        std::cerr << "heavyroute: --bench-frames: " << why << "\n";
        return 1;
    }
    const std::string level = front_end::level_scene;
    // HEAVYROUTE_BENCH_LEVEL picks another pick level (2 is the dusk one, with the
    // headlights' and street lamps' light), driven the same way with the headlights on.
    const char* chosen = std::getenv("HEAVYROUTE_BENCH_LEVEL");
    const int pick_level = chosen ? std::atoi(chosen) : 1;
    if (pick_level > 1 && pick_level <= front_end::levels_per_mode) {
        front_end::choose_level({1, pick_level}, 1);
        rt_->load_scene(level);
    }
    const double dt = 1.0 / 60.0;
    frame_stats stats;
    using clock = std::chrono::steady_clock;
    // The first run's choice of preset times the parts too, so it keeps them finished.
    timing_.finish = picker_ || std::getenv("HEAVYROUTE_BENCH_PARTS") != nullptr;
    double cpu_start = cpu_seconds();
    for (int n = 0; n < frames + bench_warm_up_frames; ++n) {
        steer_bench_drive(*rt_, n);
        if (n == 6 && pick_level > 1) input_actions::press_bound(*rt_, front_end::action::headlights);
        const auto t0 = clock::now();
        if (!step(dt)) break;
        glFinish();
        if (!rt_->last_error().empty() || rt_->active_scene() != level) {
            const std::string why =
                rt_->last_error().empty() ? "the \"" + level + "\" scene was left" : rt_->last_error();
            std::cerr << "heavyroute: --bench-frames: " << why << "\n";
            return 1;
        }
        if (n >= bench_warm_up_frames) stats.add(std::chrono::duration<double>(clock::now() - t0).count());
        if (n == bench_warm_up_frames - 1) {
            timing_ = {timing_.finish};
            cpu_start = cpu_seconds();
        }
    }
    if (timing_.finish && stats.count())
        std::printf("bench parts, mean ms a frame: game %.2f, draw %.2f (scene %.2f, ui %.2f, present %.2f)\n",
                    timing_.game * 1000 / stats.count(), timing_.draw * 1000 / stats.count(),
                    timing_.scene * 1000 / stats.count(), timing_.ui * 1000 / stats.count(),
                    timing_.swap * 1000 / stats.count());
    float kmh = 0.0f;
    for (auto* v : rt_->find_all<platform::vehicle_controller>())
        if (v->active_and_enabled()) kmh = v->speed_kmh();
    std::printf("bench renderer: %s; vehicle at %.0f km/h at the end; CPU %.2f ms a frame over all threads\n",
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)), kmh,
                stats.count() ? (cpu_seconds() - cpu_start) * 1000 / double(stats.count()) : 0.0);
    std::printf(
        "bench: %zu frames at %dx%d in scene '%s': median %.2f ms, 99th percentile %.2f ms, %d draws; peak memory %ld "
        "MB\n",
        stats.count(), drawable_size().x, drawable_size().y, rt_->active_scene().c_str(), stats.median() * 1000,
        stats.percentile(0.99) * 1000, view_->gfx().stats().draws, peak_rss_kb() / 1024);
    if (!opt_.screenshot.empty() && !save_screenshot(opt_.screenshot)) return 1;
    return 0;
}

int run_bench(const client_options& o, int frames) {
    client_options b = o;
    b.vsync = false;
    b.frame_cap = 0;
    client c(b);
    std::string err;
    if (!c.open(err) || !c.start_run(err)) {
        std::cerr << "heavyroute: " << err << "\n";
        return 1;
    }
    return c.bench(frames);
}

}  // namespace desktop
