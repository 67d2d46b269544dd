// Start-up time to the first physics step of the driving scene.
#include "app/headless/first_step.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/headless/scenario.h"
#include "app/headless/scratch_folder.h"
#include "engine/diagnostic_log.h"
#include "game/front_end.h"

namespace headless {

namespace {

// Frames the load and the first step may take: the load is at the end of a frame and a
// 0.02 s step comes at the latest in the second 1/60 s frame after it.
constexpr int frame_budget = 10;

}  // namespace

bool load_pick_level_one(engine::runtime& rt, std::string& why) {
    const auto& scenes = rt.build_list();
    const std::string level = front_end::level_scene;
    if (std::find(scenes.begin(), scenes.end(), level) == scenes.end()) {
        why = "no \"" + level + "\" scene in the build list";
        return false;
    }
    front_end::choose_level({1, 1}, 1);
    rt.load_scene(level);
    return true;
}

int run_time_to_first_step(const std::filesystem::path& assets_dir, bool verbose,
                           std::chrono::steady_clock::time_point process_start) {
    std::optional<scratch_folder> scratch;
    const std::filesystem::path data_dir = scratch_folder::for_run("first-step", {}, scratch);
    if (data_dir.empty()) return 2;
    int code = 1;
    double ms = 0;
    try {
        scenario_context ctx(assets_dir, data_dir, "time-to-first-step");
        ctx.log().set_echo(verbose);
        ctx.start_run("");
        auto& rt = ctx.rt();
        const std::string level = front_end::level_scene;
        if (std::string why; !load_pick_level_one(rt, why)) throw scenario_error(why);
        ctx.advance_frames(1);
        if (rt.active_scene() != level) throw scenario_error("the \"" + level + "\" scene did not load");
        // Timed at the end of the frame that held the step: a little after the step
        // itself, never before it.
        const auto steps_before = rt.steps();
        for (int n = 0; n < frame_budget && rt.steps() == steps_before; ++n) ctx.advance_frames(1);
        if (rt.steps() == steps_before) throw scenario_error("the \"" + level + "\" scene took no physics step");
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - process_start).count();
        code = 0;
    } catch (const std::exception& e) {
        std::cerr << "heavyroute: --time-to-first-step: " << e.what() << "\n";
    }
    scratch.reset();
    if (code == 0) std::printf("first physics step after %.1f ms\n", ms);
    return code;
}

}  // namespace headless
