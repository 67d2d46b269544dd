// A figure's gait.
#include "game/world/walk_cycle.h"

#include <algorithm>
#include <cmath>

#include "engine/object.h"
#include "engine/runtime.h"

namespace {
constexpr float two_pi = 6.2831853f;
// A figure moved further than this in one frame was put somewhere, not walked there.
constexpr float jump = 1.0f;
}  // namespace

void walk_cycle::describe(engine::type_builder<walk_cycle>& t) {
    t.field("leg_l", &walk_cycle::leg_l);
    t.field("leg_r", &walk_cycle::leg_r);
    t.field("arm_l", &walk_cycle::arm_l);
    t.field("arm_r", &walk_cycle::arm_r);
    t.field("head", &walk_cycle::head).optional();
    t.field("stride", &walk_cycle::stride).optional();
    t.field("leg_swing", &walk_cycle::leg_swing).optional();
    t.field("arm_swing", &walk_cycle::arm_swing).optional();
    t.field("full_pace", &walk_cycle::full_pace).optional();
    t.field("look_about", &walk_cycle::look_about).optional();
}

void walk_cycle::awake() {
    engine::object* limbs[5] = {leg_l, leg_r, arm_l, arm_r, head};
    for (int i = 0; i < 5; ++i) rest_[i] = limbs[i] ? limbs[i]->local_rotation() : glm::quat(1, 0, 0, 0);
    // People waiting side by side do not look about in step.
    const glm::vec3 p = owner().local_position();
    idle_ = p.x * 1.7f + p.z * 2.3f;
}

void walk_cycle::on_enable() { seen_ = false; }

void walk_cycle::pose(engine::object* limb, glm::quat rest, float degrees, glm::vec3 axis) {
    if (limb) limb->set_local_rotation(rest * glm::angleAxis(glm::radians(degrees), axis));
}

void walk_cycle::update() {
    const float dt = static_cast<float>(rt().frame_time());
    if (dt <= 0) return;
    const glm::vec3 at = owner().local_position();
    float moved = seen_ ? glm::length(glm::vec2(at.x - last_.x, at.z - last_.z)) : 0.0f;
    if (moved > jump) moved = 0.0f;
    last_ = at;
    seen_ = true;

    // The swing follows the pace with a little lag: a figure that stops finishes its
    // step rather than freezing mid-stride.
    const float want = std::clamp(moved / dt / full_pace, 0.0f, 1.0f);
    pace_ += (want - pace_) * std::min(1.0f, dt * 8.0f);
    if (pace_ < 1e-3f) pace_ = 0.0f;
    phase_ = std::fmod(phase_ + two_pi * moved / std::max(stride, 0.1f), two_pi);
    idle_ += dt;

    const float s = std::sin(phase_) * pace_;
    const glm::vec3 x{1, 0, 0};
    pose(leg_l, rest_[0], leg_swing * s, x);
    pose(leg_r, rest_[1], -leg_swing * s, x);
    pose(arm_l, rest_[2], -arm_swing * s, x);
    pose(arm_r, rest_[3], arm_swing * s, x);
    // Looking about: slow, and only as far as the figure stands still.
    const float look = look_about * (1.0f - pace_) * std::sin(idle_ * 0.8f) * std::sin(idle_ * 0.31f);
    pose(head, rest_[4], look, {0, 1, 0});
}

HR_COMPONENT(walk_cycle)
