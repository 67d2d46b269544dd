// The frame benchmark's scripted drive, the same for the desktop's --bench-frames and the
// browser's ?bench=N, in the driving scene of pick level 1 with the bus
// (headless::load_pick_level_one): the engine started on the fifth frame, from the 150th
// a steady throttle, and all along a slow weave of the steering. The figures leave out
// the first frames, which load the level's meshes and textures.
#pragma once

namespace engine {
class runtime;
}

namespace desktop {

constexpr int bench_warm_up_frames = 60;

// The drive's controls before frame `n` (0 the first) is stepped.
void steer_bench_drive(engine::runtime& rt, int n);

}  // namespace desktop
