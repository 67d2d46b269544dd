// Wheels that roll with their vehicle.
#include "platform/wheel_spinner.h"

#include <cmath>
#include <sstream>

namespace platform {

void wheel_spinner::describe(engine::type_builder<wheel_spinner>& t) {
    t.field("wheels", &wheel_spinner::wheels);
    t.field("radius", &wheel_spinner::radius);
}

void wheel_spinner::awake() {
    found_.clear();
    rest_.clear();
    std::istringstream names(wheels);
    for (std::string n; names >> n;)
        if (engine::object* w = owner().find_child(n)) {
            found_.push_back(w);
            rest_.push_back(w->local_rotation());
        }
    last_ = owner().position();
}

// A car moved while disabled (respawned, placed by a level) does not spin its wheels
// for the jump.
void wheel_spinner::on_enable() { last_ = owner().position(); }

void wheel_spinner::update() {
    const glm::vec3 now = owner().position();
    const float ahead = glm::dot(now - last_, owner().rotation() * glm::vec3(0, 0, 1));
    last_ = now;
    if (!std::isfinite(ahead) || radius <= 0.0f) return;
    // A jump of more than a few metres in one frame is a placement, not a roll.
    if (std::fabs(ahead) < 5.0f) angle_ = std::fmod(angle_ + ahead / radius, 6.2831853f);
    // About the car's own x axis, whichever way each wheel was turned to face outward.
    const glm::quat spin = glm::angleAxis(angle_, glm::vec3(1, 0, 0));
    for (std::size_t i = 0; i < found_.size(); ++i) found_[i]->set_local_rotation(spin * rest_[i]);
}

HR_COMPONENT_AS(wheel_spinner, "wheel_spinner")

}  // namespace platform
