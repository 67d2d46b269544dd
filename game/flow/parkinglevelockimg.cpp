// Parking-mode lock images.
#include "game/flow/parkinglevelockimg.h"

#include <algorithm>

#include "engine/runtime.h"
#include "engine/settings_store.h"

void parkinglevelockimg::describe(engine::type_builder<parkinglevelockimg>& t) {
    t.field("levels", &parkinglevelockimg::levels);
}

void parkinglevelockimg::start() {
    // 11 means level 10 was completed: every lock is open, as with 10.
    unlock(std::min<std::int32_t>(rt().store().read("levelss"), 10));
}

void parkinglevelockimg::unlock(std::int32_t a) {
    for (std::int32_t j = 1; j < a && j < static_cast<std::int32_t>(levels.size()); ++j) levels[j]->set_active(false);
}

HR_COMPONENT(parkinglevelockimg)
