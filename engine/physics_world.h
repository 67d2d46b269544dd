// The physics world a runtime steps at the fixed rate. The runtime knows it only through
// this interface, so the lifecycle code does not depend on the physics library.
#pragma once

namespace engine {

class runtime;

class physics_world {
public:
    virtual ~physics_world() = default;
    // Advances the world by one fixed step and then delivers the step's trigger and
    // collision events through runtime::send_trigger_entered / _left / send_collision.
    virtual void step(runtime& rt, double dt) = 0;
};

}  // namespace engine
