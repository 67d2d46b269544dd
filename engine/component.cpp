// The component base: enabled flag and timed sequences.
#include "engine/component.h"

#include <algorithm>

#include "engine/object.h"
#include "engine/runtime.h"
#include "engine/type_registry.h"

namespace engine {

// Holds the parts of a component that work through its owner's runtime. The base update and
// physics_step only mark the component and its type as having no such work.
component::~component() = default;

runtime& component::rt() const { return owner_->rt(); }

void component::update() {
    skips_update_ = true;
    if (type_) type_->skips_update = true;
}

void component::physics_step() {
    skips_step_ = true;
    if (type_) type_->skips_step = true;
}

void component::set_enabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (owner_) owner_->rt().reconcile(*this);
}

void component::begin(sequence s) {
    if (destroyed_ || s.done()) return;
    sequences_.erase(std::remove_if(sequences_.begin(), sequences_.end(), [](const sequence& q) { return q.done(); }),
                     sequences_.end());
    // The handle is taken before s is moved from, and the sequence is stored before launch gets
    // the handle.
    auto h = s.get();
    sequences_.push_back(std::move(s));
    owner_->rt().scheduler().launch(this, h);
}

}  // namespace engine
