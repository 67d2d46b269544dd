// The frame benchmark's scripted drive, the same for the desktop's --bench-frames and the
// browser's ?bench=N: pick mode, the first level, the bus, straight into the driving
// scene; the engine started on the fifth frame, from the 150th a steady throttle, and all
// along a slow weave of the steering. The figures leave out the first frames, which load
// the level's meshes and textures.
#pragma once

#include <string>

namespace engine {
class runtime;
}

namespace desktop {

constexpr int bench_warm_up_frames = 60;

// Loads the drive's level; false, with why, when the build list has none (the figures of
// any other scene would be passed off as the drive's).
bool start_bench_drive(engine::runtime& rt, std::string& why);
// The drive's controls before frame `n` (0 the first) is stepped.
void steer_bench_drive(engine::runtime& rt, int n);

}  // namespace desktop
