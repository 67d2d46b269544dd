// Installs the Bullet world into a run.
#include "platform/install_physics.h"

#include <memory>

#include "engine/bullet_world.h"
#include "engine/runtime.h"

namespace platform {

void install_physics(engine::runtime& rt) { rt.set_physics(std::make_unique<engine::bullet_world>()); }

}  // namespace platform
