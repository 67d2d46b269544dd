// The frame benchmark's scripted drive.
#include "app/desktop/bench_drive.h"

#include <cmath>

#include "app/desktop/input_actions.h"
#include "engine/runtime.h"
#include "game/front_end.h"
#include "platform/vehicle_controller.h"

namespace desktop {

// Works from the frame number alone and keeps no state: the start-engine press comes at frame 5,
// and each call rewrites throttle and steering on the active vehicles, with throttle from frame
// 151.
void steer_bench_drive(engine::runtime& rt, int n) {
    if (n == 5) input_actions::press_bound(rt, front_end::action::start_engine);
    for (auto* v : rt.find_all<platform::vehicle_controller>())
        if (v->active_and_enabled()) {
            v->throttle = n > 150 ? 0.7f : 0.0f;
            v->steer = 0.25f * float(std::sin(n * 0.01));
            if (n > 150) v->engine_running = true;
        }
}

}  // namespace desktop
