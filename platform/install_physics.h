// Gives a run its physics: the Bullet world that rigid bodies, colliders and the vehicle
// package work in. The program's composition root calls it for every run it starts.
#pragma once

namespace engine {
class runtime;
}

namespace platform {

void install_physics(engine::runtime& rt);

}  // namespace platform
