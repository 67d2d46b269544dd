// A figure's gait: swings its legs and arms while it walks and lets them hang while it
// stands. The figure's own movement in its parent's frame drives the swing, so whatever
// moves it (the boarding line at the stop, an animator) gets steps that match the
// ground it covers; standing, the head looks about now and then.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/component.h"
#include "engine/type_registry.h"

class walk_cycle : public engine::component {
public:
    engine::object* leg_l = nullptr;
    engine::object* leg_r = nullptr;
    engine::object* arm_l = nullptr;
    engine::object* arm_r = nullptr;
    engine::object* head = nullptr;
    float stride = 1.3f;       // metres covered by one cycle (a step of each foot)
    float leg_swing = 28.0f;   // degrees forward and back at full pace
    float arm_swing = 20.0f;   // arms swing against the leg of their side
    float full_pace = 1.1f;    // metres a second from which the swing is whole
    float look_about = 14.0f;  // degrees the head turns either way while standing

    // 0 standing, 1 at full pace: how much of the swing is in the limbs now.
    float pace() const { return pace_; }

    static void describe(engine::type_builder<walk_cycle>& t);

protected:
    void awake() override;
    void on_enable() override;
    void update() override;

private:
    void pose(engine::object* limb, glm::quat rest, float degrees, glm::vec3 axis);
    glm::vec3 last_{0.0f};
    bool seen_ = false;
    float phase_ = 0.0f;
    float pace_ = 0.0f;
    float idle_ = 0.0f;
    glm::quat rest_[5]{};
};
