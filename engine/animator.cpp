// Animators.
#include "engine/animator.h"

#include <algorithm>

#include "engine/object.h"
#include "engine/runtime.h"

namespace engine {

// Derives the whole pose from one clock, played_, which update advances and progress turns into a
// share of the turn and move. Each write starts from the rest pose that awake read, so frames add
// no drift. on_enable and rewind restart the clip by zeroing the clock.
void animator::describe(type_builder<animator>& t) {
    t.field("duration", &animator::duration);
    t.field("axis", &animator::axis);
    t.field("degrees", &animator::degrees);
    t.field("move", &animator::move);
    t.field("hold", &animator::hold).optional();
}

void animator::awake() {
    rest_position_ = owner().local_position();
    rest_rotation_ = owner().local_rotation();
}

float animator::progress() const {
    if (duration <= 0) return played_ > 0 || hold < 0 ? 1.0f : 0.0f;
    if (played_ <= duration) return played_ / duration;
    if (hold < 0 || played_ <= duration + hold) return 1.0f;
    // With duration 2, hold 1 and played_ 4 the way back is half done: 1 - (4 - 2 - 1) / 2 = 0.5.
    return std::max(0.0f, 1.0f - (played_ - duration - hold) / duration);
}

bool animator::returning() const { return hold >= 0 && played_ > duration + hold && progress() > 0; }

void animator::rewind() {
    // A clip never played has its object at rest already, and perhaps no rest pose read.
    if (played_ <= 0.0f) return;
    played_ = 0.0f;
    owner().set_local_position(rest_position_);
    owner().set_local_rotation(rest_rotation_);
}

void animator::on_enable() {
    // A clip that went back to rest plays again.
    if (hold >= 0 && played_ >= duration * 2 + hold) played_ = 0.0f;
}

void animator::update() {
    const float end = hold < 0 ? duration : duration * 2 + hold;
    if (played_ >= end) return;
    // Capping at end makes the last write land on the final pose; later calls return early.
    played_ = std::min(end, played_ + static_cast<float>(rt().frame_time()));
    const float k = progress();
    owner().set_local_position(rest_position_ + move * k);
    // A zero axis cannot be normalized, so such a clip only moves.
    if (glm::length(axis) > 0)
        owner().set_local_rotation(rest_rotation_ * glm::angleAxis(glm::radians(degrees * k), glm::normalize(axis)));
}

HR_COMPONENT_AS(animator, "animator")

}  // namespace engine
